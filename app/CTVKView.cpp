/*
 * Builds the view with its five pages and data file, draws the page in front, starts and stops
 * tests, and tells problems. OnInitialUpdate opens the data file, builds the pages around one
 * shared set of callbacks and starts the timer last; OnDestroy takes this down, timer first. A
 * test is switched by m_running in the application, while the data file and its sidecar get the
 * start of the test from here. Problems go through a queue: Tell adds one and posts a message, and
 * OnShowProblem shows one for each message.
 */
#include "app/CTVKView.h"

#include "app/CTVKApp.h"
#include "app/TestClockNote.h"
#include "display/CDosePage.h"
#include "display/CLeqPage.h"
#include "display/CLnPage.h"
#include "display/CMainPage.h"
#include "display/COctaveLeqPage.h"
#include "display/ViewCallbacks.h"
#include "platform/gdi/DC.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShellApi.h"
#include "res/tables/ResourceIds.h"

IMPLEMENT_DYNCREATE(CTVKView, CView)

BEGIN_MESSAGE_MAP(CTVKView, CView)
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_KEYDOWN()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(kShowProblem, &CTVKView::OnShowProblem)
    ON_COMMAND(ID_CALIBRATE, &CTVKView::OnCalibrate)
    ON_COMMAND(ID_JOB_AREA, &CTVKView::OnJobArea)
    ON_UPDATE_COMMAND_UI(ID_CALIBRATE, &CTVKView::OnUpdateWhileStopped)
    ON_UPDATE_COMMAND_UI(ID_JOB_AREA, &CTVKView::OnUpdateWhileStopped)
    ON_COMMAND(ID_FILE_RESET, &CTVKView::OnFileReset)
    ON_COMMAND(ID_FILE_SAVE_AS, &CTVKView::OnFileSaveAs)
    ON_COMMAND(ID_FILE_SET_DATA_PATH, &CTVKView::OnFileSetDataPath)
END_MESSAGE_MAP()

namespace {

// Both ends are included, so the loop in OnInitialUpdate ties six keys to this window.
constexpr BYTE kFirstAppKey = 0xC1;
constexpr BYTE kLastAppKey = 0xC6;

}  // namespace

CTVKView::CTVKView() = default;

CTVKView::~CTVKView()
{
    std::string error;
    m_dataFile.Close(error);
}

void CTVKView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    CTVKApp& app = TheApp();
    // Queued before the data file is opened, so the notices of the start are shown ahead of an
    // error from opening it. Nothing pops up here, as Tell only posts.
    for (const auto& [caption, text] : app.m_startNotices)
        Tell(caption, text);
    app.m_startNotices.clear();
    std::string error;
    if (!m_dataFile.Open(app.m_dataPath, error, app.m_dataFileStart))
        Tell("Data File", error);

    CViewCallbacks callbacks;
    // The callbacks are static functions, so they need this pointer to find their view again.
    callbacks.view = this;
    callbacks.onTabMain = &OnTabMain;
    callbacks.onTabOctaveLeq = &OnTabOctaveLeq;
    callbacks.onTabLeq = &OnTabLeq;
    callbacks.onTabDose = &OnTabDose;
    callbacks.onTabLn = &OnTabLn;
    callbacks.onStartStop = &OnStartStop;
    callbacks.onResetButton = &OnResetButton;
    callbacks.onOverIndicator = &OnOverIndicator;
    callbacks.onUnderIndicator = &OnUnderIndicator;
    callbacks.onMarker = &OnMarker;
    callbacks.onPickMainMetric = &OnPickMainMetric;
    callbacks.onPickLeqMetric = &OnPickLeqMetric;
    callbacks.onEditLnPercent = &OnEditLnPercent;
    callbacks.onDoseSettings = &OnDoseSettings;
    const DisplayRangeRow& range = CurrentRange();

    m_mainPage = std::make_unique<CMainPage>(this);
    m_mainPage->Build(callbacks, range.low, range.high);
    // Borrowed from the main page, which owns the chart; OnDestroy has to clear it before that
    // page goes.
    m_stripChart = m_mainPage->StripChart();
    m_mainPage->ShowWindows(true);
    m_currentPage = m_mainPage.get();
    m_leqPage = std::make_unique<CLeqPage>(this);
    m_leqPage->Build(callbacks, range.low, range.high);
    m_leqPage->ShowWindows(false);
    // Hidden at once: the bar chart window is made visible and would cover
    // the Main page.
    m_octavePage = std::make_unique<COctaveLeqPage>(this);
    m_octavePage->Build(callbacks, range.low, range.high);
    m_octavePage->ShowWindows(false);
    m_lnPage = std::make_unique<CLnPage>(this);
    m_lnPage->Build(callbacks, range.low, range.high);
    m_lnPage->ShowWindows(false);
    m_dosePage = std::make_unique<CDosePage>(this);
    m_dosePage->Build(callbacks, range.low, range.high);
    m_dosePage->ShowWindows(false);

    for (BYTE key = kFirstAppKey; key <= kLastAppKey; ++key)
        SHSetAppKeyWndAssoc(key, m_hWnd);
    // Started last, so that the first tick finds the pages built.
    SetTimer(kTimerId, kTimerMs);
}

void CTVKView::OnDestroy()
{
    // The timer goes first, so that no new ticks are set off while the pages are taken down.
    KillTimer(kTimerId);
    // The chart windows are children of this window: they go with the
    // pages while the window is still there.
    m_currentPage = nullptr;
    // These pointers lead into the pages and do not own anything. Cleared before the pages are
    // freed, they cannot be followed to a widget that is gone.
    m_capturedWidget = nullptr;
    m_stripChart = nullptr;
    m_mainPage.reset();
    m_leqPage.reset();
    m_octavePage.reset();
    m_lnPage.reset();
    m_dosePage.reset();
    CView::OnDestroy();
}

void CTVKView::OnDraw(CDC* dc)
{
    if (m_currentPage) {
        m_currentPage->Paint(*dc);
        return;
    }
    // No page is there before the initial update or after OnDestroy. OnEraseBkgnd leaves the
    // background alone, so the whole area is filled here.
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(r, RGB(0, 0, 0));
}

// The pages that exist, as borrowed pointers: the list is empty before the initial update and must
// not be kept past OnDestroy.
std::vector<CMeterPage*> CTVKView::Pages() const
{
    std::vector<CMeterPage*> pages;
    for (CMeterPage* p : std::initializer_list<CMeterPage*>{m_mainPage.get(), m_leqPage.get(), m_octavePage.get(),
                                                            m_lnPage.get(), m_dosePage.get()}) {
        if (p)
            pages.push_back(p);
    }
    return pages;
}

// ---- Tests.

void CTVKView::StartStop()
{
    CTVKApp& app = TheApp();
    // Stopping comes before the jacket check, so a test can still be stopped when the jacket is
    // gone. The test number stays, and the next start resumes the same test unless something has
    // changed the number since.
    if (app.m_running.load() == 1) {
        app.m_running.store(0);
        return;
    }
    if (!app.m_device.IsPresent()) {
        MessageBox("JX7 Jacket is not present", "Hardware Error", MB_OK);
        return;
    }
    // Only the first start after a range change begins a new test for it.
    if (m_rangeChanged == 1) {
        ClearRun();
        // After a range change, test 3 that was stopped is followed by test 4, with the run
        // cleared.
        ++app.m_testNumber;
        m_rangeChanged = 0;
    }
    app.m_running.store(1);
    app.TestStarted(app.m_testNumber, m_dataFile.Path());
    // Written at each start, a resumed one included. A failed write is told, but the test runs on.
    if (std::string error; !m_dataFile.WriteStartOfTest(app.m_jobName, app.m_areaName, app.m_testNumber, error))
        Tell("Data File", error);
    // A test resumed after a stop keeps the clock of its first start: its
    // times run on from there.
    if (m_clockedTest != app.m_testNumber) {
        m_clockedTest = app.m_testNumber;
        const formats::TestClock clock = testclocknote::At(app.m_testNumber, std::chrono::system_clock::now());
        if (std::string error; !testclocknote::Note(m_dataFile.Path(), clock, error))
            Tell("Data File", "The start of the test is not noted beside the data file: " + error);
    }
}

// ---- Problems.

void CTVKView::Tell(const std::string& caption, const std::string& text)
{
    // One message is posted for each entry, so each run of OnShowProblem has one to take.
    m_problems.emplace_back(caption, text);
    PostMessage(kShowProblem);
}

LRESULT CTVKView::OnShowProblem(WPARAM, LPARAM)
{
    if (m_problems.empty())
        return 0;
    // Copied and taken off the queue before the box opens. The box runs its own message loop,
    // where another kShowProblem can come in; that one then finds the next entry and not this one
    // again.
    auto [caption, text] = m_problems.front();
    m_problems.erase(m_problems.begin());
    MessageBox(text, caption, MB_OK | MB_ICONWARNING);
    return 0;
}
