#pragma once

#include "platform/afx/CFrameWnd.h"
#include "platform/ui/CCommandBar.h"

namespace demo {

// The frame and its menu bar.
class DemoFrame : public CFrameWnd {
public:
    int OnCreate(LPCREATESTRUCT cs);
    CCommandBar m_menuBar;
    DECLARE_DYNCREATE(DemoFrame)

protected:
    DECLARE_MESSAGE_MAP()
};

}  // namespace demo
