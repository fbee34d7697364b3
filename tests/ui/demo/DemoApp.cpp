/*
 * Starts the demo by registering one template that ties document, frame and view together, then
 * letting the parsed command line open the first window, which InitInstance shows.
 */
#include "DemoApp.h"

#include "DemoDoc.h"
#include "DemoFrame.h"
#include "DemoResources.h"

#include "platform/afx/CSingleDocTemplate.h"
#include "platform/ui/ShellApi.h"

namespace demo {

BOOL DemoApp::InitInstance()
{
    SHInitExtraControls();
    AddDocTemplate(
        new CSingleDocTemplate(kMenu, RUNTIME_CLASS(DemoDoc), RUNTIME_CLASS(DemoFrame), RUNTIME_CLASS(DemoView)));
    CCommandLineInfo info;
    ParseCommandLine(info);
    if (!ProcessShellCommand(info))
        return FALSE;
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    return TRUE;
}

// Gives null when the main window is no frame or its active view is no DemoView.
DemoView* DemoApp::View() const
{
    auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    return frame ? dynamic_cast<DemoView*>(frame->GetActiveView()) : nullptr;
}

}  // namespace demo
