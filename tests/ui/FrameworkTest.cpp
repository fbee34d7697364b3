/*
 * Runs a small document/view program on the framework's application, template, frame, view and
 * document classes, and checks start-up, command routing, update handlers, accelerators, shutdown
 * and worker threads. TestApp::InitInstance builds the document, frame and view; their handlers
 * and destructors append short lines to g_log, and the tests compare those lines to learn what ran
 * and in what order. The fixture installs kTables before a TestApp starts, since the title, the
 * template string and the accelerators are looked up there. The three objects are deleted by the
 * framework once the frame is destroyed, so the tests hold plain pointers to them.
 */
#include "tests/support/UiTest.h"

#include "platform/afx/CDocument.h"
#include "platform/afx/CFrameWnd.h"
#include "platform/afx/CSingleDocTemplate.h"
#include "platform/afx/CView.h"
#include "platform/afx/CWinApp.h"
#include "platform/gdi/DC.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/ResourceTables.h"
#include "platform/ui/ShellMetrics.h"

#include <string>
#include <vector>

namespace {

// One flat list shared by the classes below, so order can be compared across objects. SetUp
// empties it, and tests clear it again to drop the start-up entries.
std::vector<std::string> g_log;

constexpr UINT kViewCmd = 40001;
constexpr UINT kDocCmd = 40002;
constexpr UINT kFrameCmd = 40003;
constexpr UINT kAppCmd = 40004;
// Mapped by both the document and the frame, so the entry it logs shows which of them the routing
// reaches first.
constexpr UINT kSharedCmd = 40005;
constexpr UINT kGatedCmd = 40006;
// No message map below lists this command, so it must leave the log empty and be shown as
// disabled.
constexpr UINT kOrphanCmd = 40007;

// Read by TestView::OnUpdateGated when it is called, so a test can flip it without telling the
// view.
bool g_gateOpen = false;

class TestDoc : public CDocument {
public:
    ~TestDoc() override { g_log.push_back("doc deleted"); }
    BOOL OnNewDocument() override
    {
        g_log.push_back("doc new");
        return CDocument::OnNewDocument();
    }
    void OnDocCmd() { g_log.push_back("doc cmd"); }
    void OnShared() { g_log.push_back("doc shared"); }
    // The template creates the document from its RUNTIME_CLASS, which needs the dynamic creation
    // declared here; the view and the frame carry the same macro for that reason.
    DECLARE_DYNCREATE(TestDoc)

protected:
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestDoc, CDocument)
BEGIN_MESSAGE_MAP(TestDoc, CDocument)
    ON_COMMAND(kDocCmd, &TestDoc::OnDocCmd)
    ON_COMMAND(kSharedCmd, &TestDoc::OnShared)
END_MESSAGE_MAP()

class TestView : public CView {
public:
    ~TestView() override { g_log.push_back("view deleted"); }
    void OnDraw(CDC* dc) override
    {
        CRect r;
        GetClientRect(&r);
        // RGB(0, 0, 255) is 0xFF0000 as a COLORREF, which keeps blue in the high byte. A screen
        // pixel keeps red there, so the start-up test reads this fill back as 0x0000FF.
        dc->FillSolidRect(r, RGB(0, 0, 255));
        g_log.push_back("view draw");
    }
    void OnInitialUpdate() override
    {
        g_log.push_back("view initial update");
        CView::OnInitialUpdate();
    }
    void OnViewCmd() { g_log.push_back("view cmd"); }
    void OnGated() { g_log.push_back("gated ran"); }
    void OnUpdateGated(CCmdUI* ui) { ui->Enable(g_gateOpen); }
    DECLARE_DYNCREATE(TestView)

protected:
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestView, CView)
BEGIN_MESSAGE_MAP(TestView, CView)
    ON_COMMAND(kViewCmd, &TestView::OnViewCmd)
    ON_COMMAND(kGatedCmd, &TestView::OnGated)
    ON_UPDATE_COMMAND_UI(kGatedCmd, &TestView::OnUpdateGated)
END_MESSAGE_MAP()

class TestFrame : public CFrameWnd {
public:
    ~TestFrame() override { g_log.push_back("frame deleted"); }
    void OnFrameCmd() { g_log.push_back("frame cmd"); }
    void OnShared() { g_log.push_back("frame shared"); }
    // The base class handles the size first, because destroying the window also leads to the
    // deletion of this object; nothing may touch the frame after DestroyWindow.
    void OnSize(UINT type, int cx, int cy)
    {
        CFrameWnd::OnSize(type, cx, cy);
        if (type == SIZE_MINIMIZED)
            DestroyWindow();
    }
    DECLARE_DYNCREATE(TestFrame)

protected:
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
    ON_COMMAND(kFrameCmd, &TestFrame::OnFrameCmd)
    ON_COMMAND(kSharedCmd, &TestFrame::OnShared)
    ON_WM_SIZE()
END_MESSAGE_MAP()

class TestApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        // The number 128 ties the template to the string and the accelerator table with the same
        // id in kTables.
        AddDocTemplate(
            new CSingleDocTemplate(128, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame), RUNTIME_CLASS(TestView)));
        CCommandLineInfo info;
        // Without arguments the parsed command stays "new file", so ProcessShellCommand creates
        // the document, frame and view. m_pMainWnd can be used only after that has succeeded.
        ParseCommandLine(info);
        if (!ProcessShellCommand(info))
            return FALSE;
        m_pMainWnd->ShowWindow(SW_SHOW);
        // Paints at once, so "view draw" is in the log when InitInstance returns, without a
        // message loop having run.
        m_pMainWnd->UpdateWindow();
        return TRUE;
    }
    int ExitInstance() override
    {
        g_log.push_back("exit instance");
        return CWinApp::ExitInstance();
    }
    void OnAppCmd() { g_log.push_back("app cmd"); }

protected:
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestApp, CWinApp)
    ON_COMMAND(kAppCmd, &TestApp::OnAppCmd)
    ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)  // a base class handler
END_MESSAGE_MAP()

constexpr StringEntry kStrings[] = {
    {AFX_IDS_APP_TITLE, "Demo - 1"},
    {128, "Demo\n\nDemo\nDemo Files (*.dmo)\n.dmo\nDemo.Document\nDemo.Document"},
};
// One chord whose command should run and one whose command the closed gate should stop.
constexpr AcceleratorEntry kAccel[] = {{FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW}, {FVIRTKEY | FCONTROL, 'G', kGatedCmd}};
constexpr AcceleratorTable kAccelTable{128, kAccel};
constexpr const AcceleratorTable* kAccelTables[] = {&kAccelTable};
const ResourceTables kTables({}, {}, kAccelTables, kStrings);

class Framework : public UiTest {
protected:
    // SetCurrent hands back the table set that was in force. It is kept so that TearDown can
    // restore it, after the base class has finished with the test's own tables still current.
    void SetUp() override
    {
        UiTest::SetUp();
        g_log.clear();
        g_gateOpen = false;
        m_previous = ResourceTables::SetCurrent(&kTables);
    }
    void TearDown() override
    {
        UiTest::TearDown();
        ResourceTables::SetCurrent(m_previous);
    }
    // Sends rather than posts, so the handler has finished when this returns and the log can be
    // checked on the next line. Both the high word and lParam are zero, as for a menu choice.
    void Command(UINT id) { AfxGetMainWnd()->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0); }
    bool Logged(const std::string& s) { return std::find(g_log.begin(), g_log.end(), s) != g_log.end(); }
    const ResourceTables* m_previous = nullptr;
};

TEST_F(Framework, StartUpCreatesDocumentFrameAndViewOverTheClientArea)
{
    TestApp app;
    ASSERT_TRUE(app.InitApplication());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_STREQ(AfxGetAppName(), "Demo - 1");
    auto* frame = dynamic_cast<TestFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWindowText(), "Demo - 1");
    auto* view = dynamic_cast<TestView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_NE(dynamic_cast<TestDoc*>(view->GetDocument()), nullptr);
    CRect r;
    view->GetWindowRect(&r);
    EXPECT_EQ(r, CRect(shell::kTitleBarHeight ? 0 : 0, 52, 480, 640));
    // Compares the whole log, so an extra paint or a second new document would fail as well as a
    // wrong order.
    EXPECT_EQ(g_log, (std::vector<std::string>{"doc new", "view initial update", "view draw"}));
    EXPECT_EQ(ScreenAt(240, 300), 0x0000FFu);
    frame->DestroyWindow();
}

// A command is offered to the view, then the document, the frame and the application, and stops at
// the first handler. kSharedCmd shows this: the document and the frame both map it, yet only "doc
// shared" is logged.
TEST_F(Framework, CommandsRouteViewDocumentFrameApplication)
{
    TestApp app;
    app.InitApplication();
    ASSERT_TRUE(app.InitInstance());
    struct Case {
        UINT id;
        const char* expected;
    };
    for (Case c : {Case{kViewCmd, "view cmd"}, Case{kDocCmd, "doc cmd"}, Case{kFrameCmd, "frame cmd"},
                   Case{kAppCmd, "app cmd"}, Case{kSharedCmd, "doc shared"}}) {
        g_log.clear();
        Command(c.id);
        EXPECT_EQ(g_log, std::vector<std::string>{c.expected}) << c.id;
    }
    g_log.clear();
    Command(kOrphanCmd);
    EXPECT_TRUE(g_log.empty());
    AfxGetMainWnd()->DestroyWindow();
}

TEST_F(Framework, UpdateHandlersGateCommandsAndTheirState)
{
    TestApp app;
    app.InitApplication();
    ASSERT_TRUE(app.InitInstance());
    CWnd* frame = AfxGetMainWnd();
    // The gate is closed here. The command has a handler, but its update handler is asked first
    // and disables it, so OnGated does not run.
    Command(kGatedCmd);
    EXPECT_FALSE(Logged("gated ran"));
    g_gateOpen = true;
    Command(kGatedCmd);
    EXPECT_TRUE(Logged("gated ran"));

    struct Case {
        UINT id;
        bool enabled;
    };
    // A command with a handler but no update handler counts as enabled, as kViewCmd and kAppCmd
    // show. The TRUE passed to DoUpdate disables a command that nobody handles, as kOrphanCmd
    // shows.
    for (Case c : {Case{kGatedCmd, true}, Case{kViewCmd, true}, Case{kAppCmd, true}, Case{kOrphanCmd, false}}) {
        CCmdUI ui;
        ui.m_nID = c.id;
        ui.DoUpdate(frame, TRUE);
        EXPECT_EQ(ui.m_bEnabled, c.enabled) << c.id;
    }
    g_gateOpen = false;
    CCmdUI ui;
    ui.m_nID = kGatedCmd;
    ui.DoUpdate(frame, TRUE);
    EXPECT_FALSE(ui.m_bEnabled);
    frame->DestroyWindow();
}

TEST_F(Framework, AcceleratorsGiveTheirCommandsUnlessDisabled)
{
    TestApp app;
    app.InitApplication();
    ASSERT_TRUE(app.InitInstance());
    // Plays Ctrl down, key down, key up, Ctrl up, then empties the queue as a message loop would.
    // The event object is reused, so its code still holds the letter when the kind changes to
    // KeyUp.
    auto chord = [&](UINT key) {
        InputEvent e;
        e.kind = InputEvent::Kind::KeyDown;
        e.code = VK_CONTROL;
        WindowManager::Get().PostInput(e);
        e.code = key;
        WindowManager::Get().PostInput(e);
        e.kind = InputEvent::Kind::KeyUp;
        WindowManager::Get().PostInput(e);
        e.code = VK_CONTROL;
        WindowManager::Get().PostInput(e);
        MSG msg;
        while (m_queue->Get(&msg, false)) {
            // PreTranslateMessage gets a copy, so msg is still as fetched if it has to be
            // translated and dispatched.
            MSG copy = msg;
            if (!AfxGetMainWnd()->PreTranslateMessage(&copy)) {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
        }
    };
    // Start-up has already logged "doc new", so the log must be cleared for the entry to prove
    // that Ctrl+N worked.
    g_log.clear();
    chord('N');
    EXPECT_TRUE(Logged("doc new"));  // the one document is made new again
    g_log.clear();
    chord('G');
    EXPECT_FALSE(Logged("gated ran"));
    AfxGetMainWnd()->DestroyWindow();
}

TEST_F(Framework, ClosingTheMainWindowEndsTheLoopAndDeletesEverything)
{
    TestApp app;
    app.InitApplication();
    ASSERT_TRUE(app.InitInstance());
    // Posted, not sent, so the exit command is handled inside Run and the whole shutdown happens
    // there.
    AfxGetMainWnd()->PostMessage(WM_COMMAND, ID_APP_EXIT);
    g_log.clear();
    app.Run();
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_TRUE(Logged("view deleted"));
    EXPECT_TRUE(Logged("frame deleted"));
    EXPECT_TRUE(Logged("doc deleted"));
    // ExitInstance must come after the deletions, so it has to be the last entry.
    EXPECT_EQ(g_log.back(), "exit instance");
}

TEST_F(Framework, MinimisingTheFrameEndsTheProgramLikeExit)
{
    TestApp app;
    app.InitApplication();
    ASSERT_TRUE(app.InitInstance());
    // Cleared before minimising and not just before Run, since TestFrame::OnSize destroys the
    // frame and the deletions may be logged before the loop starts.
    g_log.clear();
    AfxGetMainWnd()->ShowWindow(SW_MINIMIZE);
    app.Run();
    EXPECT_TRUE(Logged("frame deleted"));
    EXPECT_TRUE(Logged("doc deleted"));
    EXPECT_EQ(g_log.back(), "exit instance");
}

// A worker's object deletes itself when its function returns.
std::atomic<int> g_workerRuns{0};
// The parameter must point to an int that stays alive until the sum is made; the test passes the
// address of a local.
UINT WorkerBody(void* param)
{
    g_workerRuns += *static_cast<int*>(param);
    return 0;
}

TEST_F(Framework, WorkerThreadsRunAndReleaseThemselves)
{
    int add = 5;
    g_workerRuns = 0;
    CWinThread* t = AfxBeginThread(WorkerBody, &add);
    ASSERT_NE(t, nullptr);
    // Waits for up to 500 turns of 2 ms, about one second, and leaves as soon as the worker has
    // added its 5. The thread pointer is not used here, as its object may already be gone.
    for (int i = 0; i < 500 && g_workerRuns == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(g_workerRuns, 5);
}

}  // namespace
