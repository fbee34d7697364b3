/*
 * Draws a button and turns the mouse, the space key and BM_CLICK into clicks. A press takes the
 * capture and sets m_tracking; while that holds, moves switch m_pressed as the pointer leaves and
 * re-enters, and a release inside calls Click. Click updates the check state by sending
 * BM_SETCHECK, then tells the parent through WM_COMMAND. The handlers invalidate the window
 * instead of drawing, and Paint later works from the check and press state, the style and whether
 * the window is enabled.
 */
#include "platform/ui/ButtonControl.h"

#include "platform/gdi/DC.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowManager.h"

namespace {

DWORD Kind(const WindowRecord* w) { return w->style & BS_TYPEMASK; }
bool IsPush(DWORD kind) { return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON; }
bool IsRadio(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool IsCheck(DWORD kind) { return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX; }

}  // namespace

void ButtonControl::Click(HWND hwnd)
{
    WindowManager& wm = WindowManager::Get();
    WindowRecord* w = wm.Find(hwnd);
    if (!w)
        return;
    DWORD kind = Kind(w);
    // Only the two automatic kinds change their own check here; for BS_RADIOBUTTON and BS_CHECKBOX
    // the parent is told and the mark stays as it was.
    if (kind == BS_AUTORADIOBUTTON) {
        for (WindowRecord* s : WindowManager::DialogGroup(w)) {
            // Clearing goes by message, so each sibling updates its own m_check and repaints
            // itself.
            if (s != w && s->cls == w->cls && Kind(s) == BS_AUTORADIOBUTTON)
                ::SendMessage(s->handle, BM_SETCHECK, BST_UNCHECKED);
        }
        ::SendMessage(hwnd, BM_SETCHECK, BST_CHECKED);
    } else if (kind == BS_AUTOCHECKBOX) {
        ::SendMessage(hwnd, BM_SETCHECK, m_check ? BST_UNCHECKED : BST_CHECKED);
    }
    // Sent after the check has changed, so a parent that asks for BM_GETCHECK in its handler gets
    // the new state.
    if (HWND parent = ::GetParent(hwnd)) {
        ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(WORD(w->id), BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
    }
}

LRESULT ButtonControl::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowManager& wm = WindowManager::Get();
    WindowRecord* w = wm.Find(hwnd);
    if (!w)
        return 0;
    switch (message) {
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // painting covers the whole button
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A group box takes neither focus nor capture, and since tracking never starts, the later
        // release is ignored too.
        if (Kind(w) == BS_GROUPBOX)
            return 0;
        ::SetFocus(hwnd);
        ::SetCapture(hwnd);
        m_tracking = true;
        m_pressed = true;
        wm.Invalidate(w, nullptr, false);
        return 0;
    case WM_MOUSEMOVE:
        if (m_tracking) {
            bool inside = w->ClientRect().PtInRect(LParamToPoint(lParam));
            if (inside != m_pressed) {
                m_pressed = inside;
                wm.Invalidate(w, nullptr, false);
            }
        }
        return 0;
    case WM_LBUTTONUP: {
        if (!m_tracking)
            return 0;
        // Cleared before the capture is released, so that a WM_CAPTURECHANGED caused by the
        // release finds nothing to cancel.
        m_tracking = false;
        bool inside = w->ClientRect().PtInRect(LParamToPoint(lParam));
        m_pressed = false;
        if (wm.Capture() == hwnd)
            ::ReleaseCapture();
        wm.Invalidate(w, nullptr, false);
        // Runs last, because the parent's handler may do anything, even destroy the window; w is
        // not used after it.
        if (inside)
            Click(hwnd);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Losing the capture to another window drops the press without a click.
        if (m_tracking && reinterpret_cast<HWND>(lParam) != hwnd) {
            m_tracking = false;
            m_pressed = false;
            wm.Invalidate(w, nullptr, false);
        }
        return 0;
    case WM_CHAR:
        if (wParam == ' ')
            Click(hwnd);
        return 0;
    case BM_CLICK:
        Click(hwnd);
        return 0;
    case BM_GETCHECK:
        return m_check;
    case BM_SETCHECK:
        // Setting the state it already has causes no repaint.
        if (m_check != UINT(wParam)) {
            m_check = UINT(wParam);
            wm.Invalidate(w, nullptr, false);
        }
        return 0;
    case BM_SETSTYLE:
        // Only the type bits are replaced; the other style bits keep their values.
        w->style = (w->style & ~BS_TYPEMASK) | (DWORD(wParam) & BS_TYPEMASK);
        if (lParam)
            wm.Invalidate(w, nullptr, false);
        return 0;
    case WM_GETDLGCODE: {
        DWORD kind = Kind(w);
        // The answer lets a dialog tell its default push button from those that could become it.
        if (kind == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (kind == BS_PUSHBUTTON)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (IsRadio(kind))
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (kind == BS_GROUPBOX)
            return DLGC_STATIC;
        return DLGC_BUTTON;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        wm.Invalidate(w, nullptr, false);
        return 0;
    default:
        return DefaultWindowProc(hwnd, message, wParam, lParam);
    }
}

void ButtonControl::Paint(HWND hwnd)
{
    WindowRecord* w = WindowManager::Get().Find(hwnd);
    CPaintDC dc(hwnd);
    CRect r = w->ClientRect();
    DWORD kind = Kind(w);
    bool enabled = w->Enabled();  // a disabled owner does not grey its controls
    COLORREF ink = enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
    CFont* old = dc.SelectObject(ctl::FontOf(w));
    dc.SetBkMode(TRANSPARENT);
    if (IsPush(kind)) {
        // A push button that has been checked with BM_SETCHECK looks held down even when it is not
        // pressed.
        bool down = m_pressed || m_check;
        ctl::PrepareColors(hwnd, dc, r);
        dc.FillSolidRect(r, down ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_WINDOW));
        ctl::Frame(dc, r, GetSysColor(COLOR_WINDOWFRAME), kind == BS_DEFPUSHBUTTON ? 3 : 1);
        dc.SetTextColor(down ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ink);
        dc.DrawText(w->text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else if (kind == BS_GROUPBOX) {
        ctl::PrepareColors(hwnd, dc, r);
        TEXTMETRIC tm{};
        dc.GetTextMetrics(&tm);
        // The frame starts half a text line down, so that the caption sits across its top edge: a
        // tmHeight of 20 puts the edge at r.top + 10.
        CRect box(r.left, r.top + tm.tmHeight / 2, r.right, r.bottom);
        ctl::Frame(dc, box, GetSysColor(COLOR_BTNSHADOW));
        CSize ext = dc.GetTextExtent(w->text);
        COLORREF bk = dc.GetBkColor();
        // Blanks the frame behind the caption with 4 pixels to spare on each side: a caption 50
        // wide gets a patch from 8 to 66, and its text runs from 12 to 62.
        dc.FillSolidRect(r.left + 8, r.top, ext.cx + 8, tm.tmHeight, bk);
        dc.SetTextColor(ink);
        dc.TextOut(r.left + 12, r.top, w->text);
    } else {
        // Radio buttons and check boxes: a mark at the left, the text beside it.
        ctl::PrepareColors(hwnd, dc, r);
        dc.SetTextColor(ink);
        // The mark is at most 24 pixels and shrinks with the button: a height of 40 gives d 24 at
        // r.top + 8, a height of 20 gives d 18 at r.top + 1.
        int d = std::min(24, r.Height() - 2);
        int y = r.top + (r.Height() - d) / 2;
        COLORREF markInk = enabled ? GetSysColor(COLOR_WINDOWFRAME) : GetSysColor(COLOR_GRAYTEXT);
        if (IsRadio(kind)) {
            ctl::Circle(dc, r.left, y, d, markInk, false);
            // An unchecked radio button shows its dot in the shadow colour while pressed, and in
            // the mark's own colour once checked.
            if (m_check || m_pressed) {
                int inner = d / 2;
                ctl::Circle(dc, r.left + (d - inner) / 2, y + (d - inner) / 2, inner,
                            m_check ? markInk : GetSysColor(COLOR_BTNSHADOW), true);
            }
        } else if (IsCheck(kind)) {
            CRect box(r.left, y, r.left + d, y + d);
            ctl::Frame(dc, box, markInk, 2);
            if (m_check) {
                CRect in = box;
                // Leaves a filled square of 12 pixels in a box of 24.
                in.DeflateRect(6, 6);
                dc.FillSolidRect(in, markInk);
            }
        }
        CRect text(r.left + d + 8, r.top, r.right, r.bottom);
        dc.DrawText(w->text, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (::GetFocus() == hwnd) {
            CSize ext = dc.GetTextExtent(w->text);
            // The bottom of the centred text, where the focus line goes: with r from 0 to 30 and
            // text 16 high it is 23. Without room above r.bottom no line is drawn.
            int ty = (r.top + r.bottom + ext.cy) / 2;
            if (ty < r.bottom)
                dc.FillSolidRect(text.left, ty, std::min(ext.cx, text.Width()), 1, GetSysColor(COLOR_BTNSHADOW));
        }
    }
    dc.SelectObject(old);
}
