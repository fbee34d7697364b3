/*
 * Draws the bar at the top of the screen with the title window's text and, for an enabled dialog,
 * an "ok" box. Title and box are worked out afresh from the window manager at each paint, and a
 * hook repaints the bar when the top-level windows change. A tap that starts and ends in the box
 * posts an OK command to the dialog.
 */
#include "platform/ui/TitleBar.h"

#include "platform/gdi/DC.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/ShellMetrics.h"
#include "platform/ui/StandardClasses.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/UiFonts.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowClass.h"

BEGIN_MESSAGE_MAP(TitleBar, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

bool TitleBar::ShowsOk() const
{
    // Dialogs close from the title bar, as on the handheld.
    WindowRecord* w = WindowManager::Get().TitleWindow();
    // The null tests come first because there may be no title window, or one without a class.
    return w && w->cls && w->cls->name == kDialogClass && w->Enabled();
}

void TitleBar::OnLButtonDown(UINT, CPoint p)
{
    if (!ShowsOk() || !kOkBox.PtInRect(p))
        return;
    m_okPressed = true;
    // Keeps the release coming here if the stylus slides off, so the pressed look is always
    // undone.
    SetCapture();
    Invalidate(FALSE);
}

void TitleBar::OnLButtonUp(UINT, CPoint p)
{
    // Ignores a release whose press did not start in the box.
    if (!m_okPressed)
        return;
    m_okPressed = false;
    ::ReleaseCapture();
    Invalidate(FALSE);
    // Looked up again, as the title window may have changed since the press. ShowsOk also rules
    // out null before w is used.
    WindowRecord* w = WindowManager::Get().TitleWindow();
    if (kOkBox.PtInRect(p) && ShowsOk())
        ::PostMessage(w->handle, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

TitleBar& TitleBar::Get()
{
    static TitleBar* bar = new TitleBar;  // lives with the screen
    bar->EnsureWindow();
    return *bar;
}

void TitleBar::EnsureWindow()
{
    if (m_hWnd)
        return;
    static const bool registered = [] {
        WindowClassRegistry::Register({kClassName, 0, GetSysColorBrush(COLOR_ACTIVECAPTION), nullptr});
        return true;
    }();
    (void)registered;
    CreateEx(WS_EX_TOPMOST | WS_EX_TVK_SHELL, kClassName, "", WS_POPUP | WS_VISIBLE, shell::kTitleBar, nullptr, 0);
    // The hook keeps this pointer, which stays valid because Get never deletes the bar. The handle
    // test covers a call while the bar has no window.
    WindowManager::Get().SetTopLevelChangedHook([this] {
        if (m_hWnd)
            Invalidate(FALSE);
    });
}

std::string TitleBar::Title() const
{
    WindowRecord* w = WindowManager::Get().TitleWindow();
    return w ? w->text : std::string();
}

void TitleBar::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(r, GetSysColor(COLOR_ACTIVECAPTION));
    m_shown = Title();
    CFont* old = dc.SelectObject(UiFonts::Bold());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_CAPTIONTEXT));
    // Leaves 16 pixels at each side and, when the box shows, its width plus 8 more, so a long
    // title stays clear of it.
    CRect text(16, 0, r.right - 16 - (ShowsOk() ? kOkBox.Width() + 8 : 0), r.bottom);
    dc.DrawText(m_shown, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (ShowsOk()) {
        CRect ok = kOkBox;
        if (m_okPressed)
            dc.FillSolidRect(ok, GetSysColor(COLOR_CAPTIONTEXT));
        ctl::Frame(dc, ok, GetSysColor(COLOR_CAPTIONTEXT), 2);
        // Text and fill swap colours while pressed, which keeps the label readable.
        dc.SetTextColor(m_okPressed ? GetSysColor(COLOR_ACTIVECAPTION) : GetSysColor(COLOR_CAPTIONTEXT));
        dc.DrawText("ok", &ok, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    dc.SelectObject(old);
}
