#include "platform/ui/CWnd.h"

#include "platform/ui/CClientDC.h"
#include "platform/ui/WindowApi.h"

namespace {
WindowManager& WM() { return WindowManager::Get(); }
}  // namespace

DWORD CWnd::GetStyle() const { return ::GetWindowStyle(m_hWnd); }

DWORD CWnd::GetExStyle() const
{
    WindowRecord* w = Record();
    return w ? w->exStyle : 0;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT)
{
    WindowRecord* w = Record();
    if (!w)
        return FALSE;
    DWORD keep = w->style & (WS_VISIBLE | WS_DISABLED);  // these change through ShowWindow and EnableWindow
    DWORD next = ((w->style & ~remove) | add);
    next = (next & ~(WS_VISIBLE | WS_DISABLED)) | keep;
    if (next == w->style)
        return FALSE;
    w->style = next;
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT)
{
    WindowRecord* w = Record();
    if (!w)
        return FALSE;
    DWORD next = (w->exStyle & ~remove) | add;
    if (next == w->exStyle)
        return FALSE;
    w->exStyle = next;
    return TRUE;
}

BOOL CWnd::ShowWindow(int cmdShow) { return ::ShowWindow(m_hWnd, cmdShow); }

BOOL CWnd::IsWindowVisible() const
{
    WindowRecord* w = Record();
    return w && WM().ReallyVisible(w) ? TRUE : FALSE;
}

BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }

BOOL CWnd::IsWindowEnabled() const
{
    WindowRecord* w = Record();
    return w && w->Enabled() ? TRUE : FALSE;
}

void CWnd::SetWindowText(std::string_view text) { ::SetWindowText(m_hWnd, text); }

int CWnd::GetWindowText(std::string& text) const
{
    text = ::GetWindowText(m_hWnd);
    return int(text.size());
}

std::string CWnd::GetWindowText() const { return ::GetWindowText(m_hWnd); }

int CWnd::GetWindowTextLength() const { return int(::GetWindowText(m_hWnd).size()); }

void CWnd::SetFont(CFont* font, BOOL redraw) { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }

CFont* CWnd::GetFont() const { return reinterpret_cast<CFont*>(::SendMessage(m_hWnd, WM_GETFONT)); }

void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }

void CWnd::InvalidateRect(const CRect* rect, BOOL erase) { ::InvalidateRect(m_hWnd, rect, erase); }

void CWnd::ValidateRect(const CRect* rect)
{
    if (WindowRecord* w = Record())
        WM().Validate(w, rect);
}

void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

BOOL CWnd::GetUpdateRect(CRect* rect, BOOL)
{
    WindowRecord* w = Record();
    if (!w)
        return FALSE;
    if (rect)
        *rect = w->update.Bounds();
    return w->update.IsEmpty() ? FALSE : TRUE;
}

CDC* CWnd::GetDC() { return new CClientDC(m_hWnd); }

int CWnd::ReleaseDC(CDC* dc)
{
    delete dc;
    return 1;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void*) { return ::SetTimer(m_hWnd, id, elapseMs); }

BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }

CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }

CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
