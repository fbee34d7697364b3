#pragma once

#include "platform/afx/CFrameWnd.h"
#include "platform/ui/CCommandBar.h"

namespace placeholder {

// The frame with the menu bar of menu 128; minimising it ends the program.
class Frame : public CFrameWnd {
public:
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    void OnHelpIndex() {}

    CCommandBar m_menuBar;
    DECLARE_DYNCREATE(Frame)

protected:
    DECLARE_MESSAGE_MAP()
};

}  // namespace placeholder
