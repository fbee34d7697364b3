#pragma once

#include "platform/ui/CWnd.h"

// A button control of the framework ("BUTTON").
class CButton : public CWnd {
public:
    // The window-class form of CWnd stays callable beside this one.
    using CWnd::Create;
    BOOL Create(const char* caption, DWORD style, const CRect& rect, CWnd* parent, UINT id);
    int GetCheck() const;
    void SetCheck(int check);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
    void Click();

    DECLARE_DYNAMIC(CButton)
};
