#pragma once

#include "platform/gdi/DC.h"
#include "platform/ui/UiTypes.h"

class CWnd;

// The whole visible client area of a window, outside WM_PAINT; for the
// screen's own window, the whole screen.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    explicit CClientDC(HWND hwnd);

    HWND m_hWnd = nullptr;
};
