#pragma once

#include "platform/afx/CCommandLineInfo.h"
#include "platform/afx/CWinThread.h"
#include "platform/ui/MessageBox.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CDocTemplate;

// The application: one object for the whole program, reached with
// AfxGetApp. Its message loop runs on the user-interface thread.
class CWinApp : public CWinThread {
public:
    // Without a name the application takes its title from the string
    // resource AFX_IDS_APP_TITLE.
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitApplication();
    BOOL InitInstance() override;
    int ExitInstance() override;
    int Run() override;
    BOOL OnIdle(long count) override;

    void AddDocTemplate(CDocTemplate* docTemplate);
    void ParseCommandLine(CCommandLineInfo& info);
    BOOL ProcessShellCommand(CCommandLineInfo& info);

    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();

    const char* m_pszAppName = "";

    DECLARE_DYNAMIC(CWinApp)

protected:
    DECLARE_MESSAGE_MAP()

private:
    std::string m_appName;
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
const char* AfxGetAppName();
// A message box with the application's title as caption.
int AfxMessageBox(std::string_view text, UINT type = MB_OK, UINT helpId = 0);
// What the program's entry point runs: start-up, loop, shut-down.
int AfxWinMain();
