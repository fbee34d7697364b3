/*
 * Both constructors end in BeginPaintInto, which gets the window's paint context.
 */
#include "platform/ui/CPaintDC.h"

#include "platform/ui/CWnd.h"

CPaintDC::CPaintDC(HWND hwnd) : m_hWnd(hwnd) { BeginPaintInto(hwnd, *this, &m_ps); }

CPaintDC::CPaintDC(CWnd* wnd) : CPaintDC(wnd ? wnd->m_hWnd : nullptr) {}
