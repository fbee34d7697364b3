/*
 * Handles the messages of static controls, which draw either aligned text or a built-in icon,
 * chosen by the type bits of the window style. Messages without a case here go to the default
 * procedure.
 */
#include "platform/ui/StaticControl.h"

#include "platform/gdi/DC.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/WindowManager.h"

#include <algorithm>

LRESULT StaticControl::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    // Reports the background as erased, so the default erase is skipped and drawing is left to
    // Paint.
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_ENABLE:
        // Enabling changes the text colour, so the control must be repainted.
        if (WindowRecord* w = WindowManager::Get().Find(hwnd))
            WindowManager::Get().Invalidate(w, nullptr, false);
        return 0;
    default:
        return DefaultWindowProc(hwnd, message, wParam, lParam);
    }
}

void StaticControl::Paint(HWND hwnd)
{
    WindowManager& wm = WindowManager::Get();
    WindowRecord* w = wm.Find(hwnd);
    CPaintDC dc(hwnd);
    CRect r = w->ClientRect();
    ctl::PrepareColors(hwnd, dc, r);
    // Comes after PrepareColors so that grey replaces the text colour set up there.
    if (!w->Enabled())
        dc.SetTextColor(GetSysColor(COLOR_GRAYTEXT));
    CFont* old = dc.SelectObject(ctl::FontOf(w));
    dc.SetBkMode(TRANSPARENT);
    if ((w->style & SS_TYPEMASK) == SS_ICON) {
        // The program's icon: a meter face.
        int d = std::min(r.Width(), r.Height());
        // In a 32 by 32 control d is 32: a blue disc of 32, a white one of 16 at (8, 8), and a red
        // needle at (15, 8), 3 wide and 8 high.
        ctl::Circle(dc, r.left, r.top, d, RGB(0, 51, 153), true);
        ctl::Circle(dc, r.left + d / 4, r.top + d / 4, d / 2, RGB(255, 255, 255), true);
        dc.FillSolidRect(r.left + d / 2 - 1, r.top + d / 4, 3, d / 4, RGB(204, 0, 0));
        dc.SelectObject(old);
        return;
    }
    // DT_NOPREFIX draws an ampersand as itself instead of underlining the next letter.
    unsigned format = DT_NOPREFIX;
    switch (w->style & SS_TYPEMASK) {
    case SS_CENTER:
        format |= DT_CENTER | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        format |= DT_RIGHT | DT_WORDBREAK;
        break;
    default:
        format |= DT_LEFT | DT_WORDBREAK;
        break;
    }
    dc.DrawText(w->text, &r, format);
    dc.SelectObject(old);
}
