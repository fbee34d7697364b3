/*
 * Sizes, runs and paints a modal box whose buttons, default answer and cancel answer are all
 * worked out from one type word. Run measures the wrapped text, creates the window and its
 * buttons, and then waits in the modal loop. A button command, a close message or a key ends that
 * loop with the id that Run returns. The text height is stored before the visible window is
 * created, because painting lays out the text with it.
 */
#include "platform/ui/MessageBoxWindow.h"

#include "platform/gdi/DC.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/ShellMetrics.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/UiFonts.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowClass.h"

BEGIN_MESSAGE_MAP(MessageBoxWindow, CWnd)
    ON_WM_PAINT()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

MessageBoxWindow::MessageBoxWindow(std::string text, std::string caption, UINT type)
    : m_text(std::move(text)), m_caption(caption.empty() ? "Error" : std::move(caption)), m_type(type)
{
}

std::vector<int> MessageBoxWindow::ButtonIds() const
{
    // At most three ids may come back, since Run takes one element of the three in m_buttons for
    // each. An unlisted type gets a lone OK.
    switch (m_type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    default:
        return {IDOK};
    }
}

int MessageBoxWindow::DefaultId() const
{
    auto ids = ButtonIds();
    // MB_YESNO with MB_DEFBUTTON2 gives index 1, IDNO; a lone OK stays the default even with that
    // flag.
    std::size_t i = (m_type & MB_DEFBUTTON2) && ids.size() > 1 ? 1 : 0;
    return ids[i];
}

// Zero means that the box has no cancel answer, and the callers then leave the loop running.
int MessageBoxWindow::CancelId() const
{
    auto ids = ButtonIds();
    for (int id : ids) {
        if (id == IDCANCEL)
            return IDCANCEL;
    }
    // Only a lone OK answers Escape; Yes / No have to be chosen.
    return ids.size() == 1 ? IDOK : 0;
}

CRect MessageBoxWindow::TextRect(int height) const
{
    // With an icon the text starts at 16 + 48 + 16 = 80 and is 344 wide; without one it starts at
    // 16 and is 408 wide.
    int left = (m_type & MB_ICONMASK) ? 16 + kIconSize + 16 : 16;
    return {left, kCaptionHeight + 16, kWidth - 16, kCaptionHeight + 16 + height};
}

int MessageBoxWindow::Run(HWND owner)
{
    static const bool registered = [] {
        WindowClassRegistry::Register({kClassName, 0, GetSysColorBrush(COLOR_WINDOW), nullptr});
        return true;
    }();
    (void)registered;

    // The height follows the wrapped text.
    CDC measure;
    // No window exists yet, so a memory context does the measuring. It needs the font OnPaint uses
    // for the text, or the lines would wrap differently there.
    measure.CreateCompatibleDC(nullptr);
    measure.SelectObject(UiFonts::Normal());
    CRect calc = TextRect(0);
    calc.bottom = calc.top + 1000;
    measure.DrawText(m_text, &calc, DT_LEFT | DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    m_textHeight = std::max<int>(calc.Height(), (m_type & MB_ICONMASK) ? kIconSize : 0);
    CRect area = shell::kClientArea;
    // A text too long for the screen is cut; the buttons always show.
    int chrome = kCaptionHeight + 16 + 20 + kButtonHeight + 16;
    m_textHeight = std::min(m_textHeight, area.Height() - chrome);
    // chrome is 40 + 16 + 20 + 44 + 16 = 136. A text 48 high gives a box of 184, with the text
    // ending at 104 and the buttons starting at 124.
    int height = chrome + m_textHeight;
    int top = area.top + std::max(0, (area.Height() - height) / 2);
    CRect rect((area.Width() - kWidth) / 2, top, (area.Width() + kWidth) / 2, top + height);

    // If the window can't be created, the answer is IDCANCEL whatever buttons the type asks for.
    if (!CreateEx(0, kClassName, m_caption.c_str(), WS_POPUP | WS_VISIBLE, rect,
                  owner ? CWnd::FromHandle(owner) : nullptr, 0)) {
        return IDCANCEL;
    }
    auto ids = ButtonIds();
    // Two buttons take 2 * 120 + 12 = 252, so the row starts at (440 - 252) / 2 = 94.
    int total = int(ids.size()) * kButtonWidth + (int(ids.size()) - 1) * 12;
    int x = (kWidth - total) / 2;
    int y = height - 16 - kButtonHeight;
    // Indexed by button id, from IDOK = 1 to IDNO = 7; a new id in ButtonIds needs its name at
    // that index.
    static const char* const kNames[] = {"", "OK", "Cancel", "", "", "", "Yes", "No"};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (ids[i] == DefaultId() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        m_buttons[i].Create(kNames[ids[i]], style, {x, y, x + kButtonWidth, y + kButtonHeight}, this, UINT(ids[i]));
        m_buttons[i].SetFont(UiFonts::Normal(), FALSE);
        x += kButtonWidth + 12;
    }
    if (CWnd* def = GetDlgItem(DefaultId()))
        def->SetFocus();
    return RunModalLoop();
}

BOOL MessageBoxWindow::OnCommand(WPARAM wParam, LPARAM)
{
    int id = LOWORD(wParam);
    for (int b : ButtonIds()) {
        if (b == id) {
            EndModalLoop(id);
            return TRUE;
        }
    }
    return FALSE;
}

void MessageBoxWindow::OnClose()
{
    if (int id = CancelId())
        EndModalLoop(id);
}

BOOL MessageBoxWindow::PreTranslateMessage(MSG* msg)
{
    // The key-down message has already done the work, so its character is swallowed before it
    // reaches a button.
    if (msg->message == WM_CHAR && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return TRUE;
    if (msg->message != WM_KEYDOWN)
        return FALSE;
    if (msg->wParam == VK_RETURN) {
        HWND focus = ::GetFocus();
        int id = DefaultId();
        // A focused button wins over the default one, so Enter chooses what Tab or the arrows
        // moved to.
        if (focus && ::GetParent(focus) == m_hWnd)
            id = ::GetDlgCtrlID(focus);
        EndModalLoop(id);
        return TRUE;
    }
    if (msg->wParam == VK_ESCAPE) {
        if (int id = CancelId())
            EndModalLoop(id);
        // Escape is used up even when the box has no cancel answer.
        return TRUE;
    }
    if (msg->wParam == VK_TAB || msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT) {
        // A negative key state means that Shift is held.
        bool back = msg->wParam == VK_LEFT || GetKeyState(VK_SHIFT) < 0;
        if (CWnd* next = GetNextDlgTabItem(GetFocus(), back))
            next->SetFocus();
        return TRUE;
    }
    return FALSE;
}

void MessageBoxWindow::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(r, GetSysColor(COLOR_WINDOW));
    CRect caption(0, 0, r.Width(), kCaptionHeight);
    dc.FillSolidRect(caption, GetSysColor(COLOR_ACTIVECAPTION));
    ctl::Frame(dc, r, GetSysColor(COLOR_WINDOWFRAME), 2);
    dc.SetBkMode(TRANSPARENT);
    CFont* old = dc.SelectObject(UiFonts::Bold());
    dc.SetTextColor(GetSysColor(COLOR_CAPTIONTEXT));
    CRect captionText(12, 0, r.Width() - 12, kCaptionHeight);
    dc.DrawText(m_caption, &captionText, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc.SelectObject(UiFonts::Normal());
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    CRect text = TextRect(m_textHeight);
    // Run may have cut the height, so text below it is clipped. The clip is lifted before the icon
    // is drawn, since the icon lies to the left of this rectangle.
    dc.IntersectClipRect(text);
    dc.DrawText(m_text, &text, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    dc.SelectClipRgn(nullptr);
    int iy = kCaptionHeight + 16;
    switch (m_type & MB_ICONMASK) {
    case MB_ICONQUESTION:
        ctl::QuestionIcon(dc, 16, iy, kIconSize);
        break;
    case MB_ICONHAND:
        ctl::StopIcon(dc, 16, iy, kIconSize);
        break;
    case MB_ICONEXCLAMATION:
        ctl::InfoIcon(dc, 16, iy, kIconSize, true);
        break;
    case MB_ICONASTERISK:
        ctl::InfoIcon(dc, 16, iy, kIconSize, false);
        break;
    default:
        break;
    }
    dc.SelectObject(old);
}
