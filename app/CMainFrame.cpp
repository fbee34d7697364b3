/*
 * Gives the frame its menu bar when it is created and destroys the window when it is minimised.
 */
#include "app/CMainFrame.h"

#include "res/tables/ResourceIds.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_COMMAND(ID_HELP_INDEX, &CMainFrame::OnHelpIndex)
END_MESSAGE_MAP()

int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    // The steps run left to right and stop at the first failure; the -1 then makes creating the
    // window fail.
    if (!m_menuBar.Create(this) || !m_menuBar.InsertMenuBar(IDR_MAINFRAME) || !m_menuBar.AddAdornments(0))
        return -1;
    m_menuBar.SetBarStyle(m_menuBar.GetBarStyle() | CBRS_SIZE_FIXED);
    return 0;
}

void CMainFrame::OnSize(UINT type, int cx, int cy)
{
    CFrameWnd::OnSize(type, cx, cy);
    if (type == SIZE_MINIMIZED)
        DestroyWindow();
}
