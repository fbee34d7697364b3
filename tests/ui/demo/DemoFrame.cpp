/*
 * Builds the main window, whose menu bar is made in OnCreate from the kMenu resource; -1 from a
 * failed step makes window creation fail.
 */
#include "DemoFrame.h"

#include "DemoResources.h"

namespace demo {

IMPLEMENT_DYNCREATE(DemoFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(DemoFrame, CFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

int DemoFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    if (!m_menuBar.Create(this) || !m_menuBar.InsertMenuBar(kMenu) || !m_menuBar.AddAdornments(0))
        return -1;
    m_menuBar.SetBarStyle(m_menuBar.GetBarStyle() | CBRS_SIZE_FIXED);
    return 0;
}

}  // namespace demo
