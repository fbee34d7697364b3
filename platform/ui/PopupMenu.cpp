/*
 * Runs a menu as a modal window and returns the id of the chosen item, or 0 when it closes without
 * one. Track sizes the window to its items, takes focus and capture, and waits in the modal loop
 * until a pointer, key or capture handler ends it. Hit testing and painting share one item layout,
 * so what is drawn is what a tap hits. The pressed state and the hot index link the pointer
 * handlers to the painting.
 */
#include "platform/ui/PopupMenu.h"

#include "platform/gdi/DC.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/UiFonts.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowClass.h"

BEGIN_MESSAGE_MAP(PopupMenu, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_MESSAGE(WM_CAPTURECHANGED, &PopupMenu::OnCaptureChangedMessage)
END_MESSAGE_MAP()

PopupMenu::PopupMenu(std::vector<MenuItem> items) : m_items(std::move(items)) {}

// Adds up the heights of the items before this one, starting 2 below the top edge. The index must
// be a valid one, as it isn't checked.
CRect PopupMenu::ItemRect(int index) const
{
    CRect client;
    GetClientRect(&client);
    int y = 2;
    for (int i = 0; i < index; ++i)
        y += m_items[std::size_t(i)].separator ? kSeparatorHeight : kItemHeight;
    int h = m_items[std::size_t(index)].separator ? kSeparatorHeight : kItemHeight;
    return {2, y, client.right - 2, y + h};
}

// Gives -1 for a separator, the frame or a point outside.
int PopupMenu::ItemAt(CPoint p) const
{
    for (int i = 0; i < int(m_items.size()); ++i) {
        if (ItemRect(i).PtInRect(p) && !m_items[std::size_t(i)].separator)
            return i;
    }
    return -1;
}

UINT PopupMenu::Track(int x, int bottom, HWND owner)
{
    static const bool registered = [] {
        WindowClassRegistry::Register({kClassName, 0, GetSysColorBrush(COLOR_MENU), nullptr});
        return true;
    }();
    (void)registered;
    CDC measure;
    measure.CreateCompatibleDC(nullptr);
    measure.SelectObject(UiFonts::Normal());
    // The height starts at 4 for the 2 that ItemRect leaves at the top and again at the bottom.
    int width = 160, height = 4;
    for (const MenuItem& item : m_items) {
        // Painting needs 24 left of the text, 8 right of it and 2 at each side, 36 in all, so 48
        // leaves 12 spare.
        width = std::max(width, measure.GetTextExtent(item.text).cx + 48);
        height += item.separator ? kSeparatorHeight : kItemHeight;
    }
    // A menu 160 wide asked for at 400 moves to 320. The inner max keeps the upper bound from
    // falling below 0 for a menu wider than 480, as clamp needs ordered bounds.
    x = std::clamp(x, 0, std::max(0, 480 - width));
    // The menu grows upwards from the given bottom edge.
    CRect rect(x, bottom - height, x + width, bottom);
    if (!CreateEx(WS_EX_TOPMOST, kClassName, "", WS_POPUP | WS_VISIBLE, rect, owner ? CWnd::FromHandle(owner) : nullptr,
                  0)) {
        return 0;
    }
    HWND oldFocus = ::GetFocus();
    SetFocus();
    // Capture brings in taps outside the window, which OnLButtonDown needs to close the menu;
    // focus brings in Escape.
    SetCapture();
    m_nModalResult = 0;
    UINT result = UINT(RunModalLoop());
    // Another window may have taken the capture already, and its hold must not be released here.
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    DestroyWindow();
    if (oldFocus && ::IsWindow(oldFocus))
        ::SetFocus(oldFocus);
    return result;
}

void PopupMenu::OnLButtonDown(UINT, CPoint p)
{
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(p)) {
        // A tap elsewhere closes the menu without a command.
        EndModalLoop(0);
        return;
    }
    m_down = true;
    m_hot = ItemAt(p);
    Invalidate(FALSE);
}

void PopupMenu::OnMouseMove(UINT, CPoint p)
{
    if (!m_down)
        return;
    int hot = ItemAt(p);
    if (hot != m_hot) {
        m_hot = hot;
        Invalidate(FALSE);
    }
}

void PopupMenu::OnLButtonUp(UINT, CPoint p)
{
    // A release counts only after a press inside the menu, so one left over from an earlier press
    // chooses nothing.
    if (!m_down)
        return;
    m_down = false;
    // The item under the release counts, not the one first pressed, so sliding to another is
    // allowed. Releasing on a disabled item or a separator leaves the menu open.
    int i = ItemAt(p);
    if (i >= 0 && m_items[std::size_t(i)].enabled) {
        EndModalLoop(int(m_items[std::size_t(i)].id));
        return;
    }
    m_hot = -1;
    Invalidate(FALSE);
}

void PopupMenu::OnKeyDown(UINT vk, UINT, UINT)
{
    if (vk == VK_ESCAPE)
        EndModalLoop(0);
}

LRESULT PopupMenu::OnCaptureChangedMessage(WPARAM, LPARAM lParam)
{
    // Losing the capture to another window closes the menu. A loop that has already been ended is
    // left alone, so 0 can't replace a chosen id.
    if (reinterpret_cast<HWND>(lParam) != m_hWnd && ContinueModal())
        EndModalLoop(0);
    return 0;
}

void PopupMenu::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(r, GetSysColor(COLOR_MENU));
    ctl::Frame(dc, r, GetSysColor(COLOR_WINDOWFRAME));
    CFont* old = dc.SelectObject(UiFonts::Normal());
    dc.SetBkMode(TRANSPARENT);
    for (int i = 0; i < int(m_items.size()); ++i) {
        const MenuItem& item = m_items[std::size_t(i)];
        CRect ir = ItemRect(i);
        if (item.separator) {
            dc.FillSolidRect(ir.left + 4, (ir.top + ir.bottom) / 2, ir.Width() - 8, 1, GetSysColor(COLOR_BTNSHADOW));
            continue;
        }
        // m_hot may hold a disabled item, which is drawn without a highlight.
        bool hot = i == m_hot && item.enabled;
        if (hot)
            dc.FillSolidRect(ir, GetSysColor(COLOR_HIGHLIGHT));
        dc.SetTextColor(!item.enabled ? GetSysColor(COLOR_GRAYTEXT)
                            : hot     ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                      : GetSysColor(COLOR_MENUTEXT));
        CRect text(ir.left + 24, ir.top, ir.right - 8, ir.bottom);
        dc.DrawText(item.text, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // The mark is an 8 by 8 square in the space left of the text, in the text's colour, so it
        // follows the grey or highlighted state.
        if (item.checked)
            dc.FillSolidRect(ir.left + 8, ir.top + ir.Height() / 2 - 4, 8, 8, dc.GetTextColor());
    }
    dc.SelectObject(old);
}
