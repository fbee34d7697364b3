#pragma once

#include "platform/afx/CFrameWnd.h"
#include "platform/ui/CCommandBar.h"

// The main frame with the menu bar of menu 128; minimising it ends the
// program, as closing does.
class CMainFrame : public CFrameWnd {
public:
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    // Help/Index: there is no help to show.
    void OnHelpIndex() {}

    CCommandBar m_menuBar;
    DECLARE_DYNCREATE(CMainFrame)

protected:
    DECLARE_MESSAGE_MAP()
};
