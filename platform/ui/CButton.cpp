/*
 * Forwards most calls as BM_ messages to m_hWnd, so they act on the control as it is now and
 * nothing has to be kept in step here.
 */
#include "platform/ui/CButton.h"

#include "platform/ui/StandardClasses.h"
#include "platform/ui/WindowApi.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)

BOOL CButton::Create(const char* caption, DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(kButtonClass, caption, style, rect, parent, id);
}

int CButton::GetCheck() const { return int(::SendMessage(m_hWnd, BM_GETCHECK)); }
void CButton::SetCheck(int check) { ::SendMessage(m_hWnd, BM_SETCHECK, WPARAM(check)); }
// Keeps the low byte of the window style, which drops the WS_ bits.
UINT CButton::GetButtonStyle() const { return UINT(GetStyle() & 0xFF); }
void CButton::SetButtonStyle(UINT style, BOOL redraw) { ::SendMessage(m_hWnd, BM_SETSTYLE, style, redraw); }
void CButton::Click() { ::SendMessage(m_hWnd, BM_CLICK); }
