/*
 * Both constructors end in PrepareClientDC, and a null CWnd becomes a null handle.
 */
#include "platform/ui/CClientDC.h"

#include "platform/ui/CWnd.h"
#include "platform/ui/WindowApi.h"

CClientDC::CClientDC(HWND hwnd) : m_hWnd(hwnd) { PrepareClientDC(hwnd, *this); }

CClientDC::CClientDC(CWnd* wnd) : CClientDC(wnd ? wnd->m_hWnd : nullptr) {}
