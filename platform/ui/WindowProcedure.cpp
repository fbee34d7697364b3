/*
 * Gives windows the message handling they fall back on. WindowProcedure::Handle passes its
 * arguments unchanged to DefaultWindowProc, which finds the window's record through the window
 * manager and answers from it. The record carries state from one message to the next, so the text
 * stored by WM_SETTEXT is what WM_GETTEXT hands out.
 */
#include "platform/ui/WindowProcedure.h"

#include "platform/gdi/DC.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowClass.h"
#include "platform/ui/WindowManager.h"

LRESULT WindowProcedure::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefaultWindowProc(hwnd, message, wParam, lParam);
}

LRESULT DefaultWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowManager& wm = WindowManager::Get();
    WindowRecord* w = wm.Find(hwnd);
    // A handle without a record gets 0 for every message, so the cases below can use w untested.
    if (!w)
        return 0;
    switch (message) {
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        wm.Invalidate(w, nullptr, true);
        if (!w->IsChild())
            wm.TopLevelChanged();
        return TRUE;
    case WM_GETTEXT:
        // lParam points to a std::string, not a character buffer; when it is null the sender gets
        // just the length.
        if (lParam)
            *reinterpret_cast<std::string*>(lParam) = w->text;
        return LRESULT(w->text.size());
    case WM_SETFONT:
        // Only the pointer is kept, so the font must outlive its use by the window.
        w->font = reinterpret_cast<CFont*>(wParam);
        if (lParam)
            wm.Invalidate(w, nullptr, true);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(w->font);
    case WM_ERASEBKGND: {
        COLORREF color;
        // 0 tells the sender that nothing was erased.
        if (!w->cls || !ResolveBrush(w->cls->background, &color))
            return 0;
        auto* dc = reinterpret_cast<CDC*>(wParam);
        dc->FillSolidRect(w->ClientRect(), color);
        return 1;
    }
    case WM_PAINT: {
        CPaintDC dc(hwnd);  // validates
        return 0;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_CTLCOLOR: {
        auto* dc = reinterpret_cast<CDC*>(wParam);
        if (dc) {
            dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
            dc->SetBkColor(GetSysColor(COLOR_WINDOW));
        }
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_CANCELMODE:
        if (wm.Capture() == hwnd)
            wm.ReleaseCapture();
        return 0;
    default:
        return 0;
    }
}
