/*
 * Keeps the application object behind one file-level pointer, which the Afx functions read, and
 * drives start-up from AfxWinMain: InitApplication, InitInstance, then Run. The object must be
 * constructed before AfxWinMain is called, or that returns -1. m_pMainWnd has to be set by the
 * time Run starts, because Run leaves at once without it.
 */
#include "platform/afx/CWinApp.h"

#include "platform/afx/CDocTemplate.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceTables.h"
#include "platform/ui/UiMessageQueue.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowManager.h"

namespace {
CWinApp* g_app = nullptr;
}

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char* appName)
{
    if (appName)
        m_appName = appName;
    // Points into m_appName's own storage, so it must be taken again after each change of the
    // name, as InitApplication does.
    m_pszAppName = m_appName.c_str();
    m_bAutoDelete = false;
    g_app = this;
}

CWinApp::~CWinApp()
{
    // A later application object may have taken the pointer over, and then it must stay.
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitApplication()
{
    if (m_appName.empty())
        m_appName = LoadResourceString(AFX_IDS_APP_TITLE);
    m_pszAppName = m_appName.c_str();
    // This thread's queue takes the input of the display backend.
    WindowManager::Get().SetInputQueue(UiMessageQueue::ForThisThread());
    return TRUE;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return UiMessageQueue::ForThisThread()->QuitCode(); }

int CWinApp::Run()
{
    CWnd::SetMainWindow(m_pMainWnd);
    if (!m_pMainWnd) {
        // Nothing to run a loop for.
        return ExitInstance();
    }
    return CWinThread::Run();
}

BOOL CWinApp::OnIdle(long count)
{
    // Run restarts the count at 0 after each message, so the command state is refreshed once
    // whenever the queue runs dry.
    if (count == 0 && m_pMainWnd && m_pMainWnd->m_hWnd) {
        m_pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    }
    return FALSE;
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate)
{
    // The list takes ownership, so the caller must not delete the template. The first one added is
    // the one OnFileNew uses.
    if (docTemplate)
        m_templates.emplace_back(docTemplate);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) { info.m_nShellCommand = CCommandLineInfo::FileNew; }

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // The application's own handler if it maps one, the default otherwise.
        if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr))
            OnFileNew();
        // The handlers report no result here, so success is judged by whether a main window
        // exists.
        return m_pMainWnd ? TRUE : FALSE;
    case CCommandLineInfo::FileOpen:
        return FALSE;
    case CCommandLineInfo::FileNothing:
        return TRUE;
    }
    return FALSE;
}

void CWinApp::OnFileNew()
{
    if (m_templates.empty())
        return;
    m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {}

void CWinApp::OnAppExit()
{
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

const char* AfxGetAppName() { return g_app ? g_app->m_pszAppName : ""; }

int AfxMessageBox(std::string_view text, UINT type, UINT)
{
    CWnd* main = AfxGetMainWnd();
    // Works without a main window or an application too: the box then has no owner and an empty
    // caption.
    return ::MessageBox(main ? main->m_hWnd : nullptr, text, AfxGetAppName(), type);
}

int AfxWinMain()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    if (!app->InitApplication())
        return -1;
    if (!app->InitInstance()) {
        // Still called so that an override can clean up; its result is dropped in favour of -1.
        app->ExitInstance();
        return -1;
    }
    return app->Run();
}
