/*
 * Starts the placeholder program: it registers a template tying document, frame and view together,
 * lets the shell command open the first document through it, and shows the resulting main window.
 * About runs as a modal dialog.
 */
#include "tests/host/shell/PlaceholderApp.h"

#include "platform/afx/CSingleDocTemplate.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/ShellApi.h"
#include "res/tables/ResourceIds.h"
#include "tests/host/shell/PlaceholderDoc.h"
#include "tests/host/shell/PlaceholderFrame.h"
#include "tests/host/shell/PlaceholderView.h"

namespace placeholder {

BEGIN_MESSAGE_MAP(App, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, &App::OnAbout)
END_MESSAGE_MAP()

BOOL App::InitInstance()
{
    SHInitExtraControls();
    // Must come before ProcessShellCommand, which needs a template to create the frame behind
    // m_pMainWnd.
    AddDocTemplate(
        new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(Doc), RUNTIME_CLASS(Frame), RUNTIME_CLASS(View)));
    CCommandLineInfo info;
    ParseCommandLine(info);
    if (!ProcessShellCommand(info))
        return FALSE;
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    return TRUE;
}

void App::OnAbout()
{
    CDialog about(IDD_ABOUTBOX);
    about.DoModal();
}

}  // namespace placeholder
