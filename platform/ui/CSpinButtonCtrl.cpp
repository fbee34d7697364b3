/*
 * Wraps the up-down control: each call becomes a UDM_ message to m_hWnd, and buddy handles turn
 * into CWnd pointers through FromHandle.
 */
#include "platform/ui/CSpinButtonCtrl.h"

#include "platform/ui/StandardClasses.h"
#include "platform/ui/WindowApi.h"

IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

BOOL CSpinButtonCtrl::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(kUpDownClass, "", style, rect, parent, id);
}

// The lower bound passes through intptr_t, so a negative one such as -5 keeps its sign in WPARAM.
void CSpinButtonCtrl::SetRange32(int lower, int upper)
{
    ::SendMessage(m_hWnd, UDM_SETRANGE32, WPARAM(std::intptr_t(lower)), upper);
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const
{
    ::SendMessage(m_hWnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
}

int CSpinButtonCtrl::SetPos32(int pos) { return int(::SendMessage(m_hWnd, UDM_SETPOS32, 0, pos)); }

int CSpinButtonCtrl::GetPos32(BOOL* error) const
{
    if (error)
        *error = FALSE;
    return int(::SendMessage(m_hWnd, UDM_GETPOS32));
}

// A null buddy is sent as a null handle. The handle the message returns is what becomes the
// result.
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy)
{
    return FromHandle(reinterpret_cast<HWND>(
        ::SendMessage(m_hWnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->m_hWnd : nullptr))));
}

CWnd* CSpinButtonCtrl::GetBuddy() const
{
    return FromHandle(reinterpret_cast<HWND>(::SendMessage(m_hWnd, UDM_GETBUDDY)));
}
