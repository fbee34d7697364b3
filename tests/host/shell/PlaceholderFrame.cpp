/*
 * Builds the menu bar while the frame is being created and destroys the frame when it is
 * minimised.
 */
#include "tests/host/shell/PlaceholderFrame.h"

#include "res/tables/ResourceIds.h"

namespace placeholder {

IMPLEMENT_DYNCREATE(Frame, CFrameWnd)

BEGIN_MESSAGE_MAP(Frame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_COMMAND(ID_HELP_INDEX, &Frame::OnHelpIndex)
END_MESSAGE_MAP()

int Frame::OnCreate(LPCREATESTRUCT cs)
{
    // Returning -1 makes the window creation fail. The base goes first, and the bar must exist
    // before its menu and buttons are added.
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    if (!m_menuBar.Create(this) || !m_menuBar.InsertMenuBar(IDR_MAINFRAME) || !m_menuBar.AddAdornments(0))
        return -1;
    m_menuBar.SetBarStyle(m_menuBar.GetBarStyle() | CBRS_SIZE_FIXED);
    return 0;
}

void Frame::OnSize(UINT type, int cx, int cy)
{
    CFrameWnd::OnSize(type, cx, cy);
    if (type == SIZE_MINIMIZED)
        DestroyWindow();
}

}  // namespace placeholder
