#include "platform/ui/CWnd.h"

namespace {
WindowManager& WM() { return WindowManager::Get(); }
}  // namespace

void CWnd::GetClientRect(CRect* rect) const
{
    WindowRecord* w = Record();
    *rect = w ? w->ClientRect() : CRect();
}

void CWnd::GetWindowRect(CRect* rect) const
{
    WindowRecord* w = Record();
    *rect = w ? WM().ScreenRect(w) : CRect();
}

void CWnd::ScreenToClient(CPoint* point) const
{
    if (WindowRecord* w = Record())
        *point = *point - WM().ClientOrigin(w);
}

void CWnd::ScreenToClient(CRect* rect) const
{
    if (WindowRecord* w = Record()) {
        CPoint o = WM().ClientOrigin(w);
        rect->OffsetRect(-o.x, -o.y);
    }
}

void CWnd::ClientToScreen(CPoint* point) const
{
    if (WindowRecord* w = Record())
        *point = *point + WM().ClientOrigin(w);
}

void CWnd::ClientToScreen(CRect* rect) const
{
    if (WindowRecord* w = Record())
        rect->OffsetRect(WM().ClientOrigin(w));
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    if (WindowRecord* w = Record())
        WM().Move(w, {x, y, x + width, y + height}, repaint != FALSE);
}

void CWnd::MoveWindow(const CRect& rect, BOOL repaint)
{
    MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    WindowRecord* w = Record();
    if (!w)
        return FALSE;
    HWND self = m_hWnd;
    CRect r = w->rect;
    if (!(flags & SWP_NOMOVE))
        r = {x, y, x + r.Width(), y + r.Height()};
    if (!(flags & SWP_NOSIZE))
        r = {r.left, r.top, r.left + cx, r.top + cy};
    if (r != w->rect)
        WM().Move(w, r, !(flags & SWP_NOREDRAW));
    if (!(w = WM().Find(self)))
        return TRUE;
    if (!(flags & SWP_NOZORDER))
        WM().SetZOrder(w, insertAfter ? insertAfter->m_hWnd : HWND_TOP);
    if (flags & SWP_SHOWWINDOW)
        WM().Show(w, true);
    if (flags & SWP_HIDEWINDOW)
        WM().Show(w, false);
    return TRUE;
}

void CWnd::BringWindowToTop()
{
    if (WindowRecord* w = Record())
        WM().SetZOrder(w, HWND_TOP);
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    WindowRecord* w = Record();
    if (!w)
        return;
    CRect area(0, 0, WM().Root()->rect.Width(), WM().Root()->rect.Height());
    if (alternateOwner)
        alternateOwner->GetWindowRect(&area);
    else if (w->IsChild() && w->parent)
        area = w->parent->ClientRect();
    int x = area.left + (area.Width() - w->rect.Width()) / 2;
    int y = area.top + (area.Height() - w->rect.Height()) / 2;
    MoveWindow(x, y, w->rect.Width(), w->rect.Height());
}
