#pragma once

#include "platform/gdi/DC.h"
#include "platform/ui/WindowApi.h"

class CWnd;

// The context of a WM_PAINT handler: clipped to what needs paint, the
// background already erased (or left, when the window says it is done).
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    explicit CPaintDC(HWND hwnd);

    PAINTSTRUCT m_ps;
    HWND m_hWnd = nullptr;
};
