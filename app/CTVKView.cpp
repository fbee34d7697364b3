#include "app/CTVKView.h"

#include "app/CTVKApp.h"
#include "calibration/CSelectInputDlg.h"
#include "display/CDosePage.h"
#include "display/CLeqPage.h"
#include "display/CLnPage.h"
#include "display/CMainPage.h"
#include "display/COctaveLeqPage.h"
#include "display/ViewCallbacks.h"
#include "meter/AcquisitionLoop.h"
#include "platform/gdi/DC.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/CFileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShellApi.h"
#include "res/tables/ResourceIds.h"
#include "skin/CJobAreaDlg.h"
#include "skin/CSkinBarChart.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinStripChart.h"

#include <algorithm>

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

constexpr BYTE kFirstAppKey = 0xC1;
constexpr BYTE kLastAppKey = 0xC6;
constexpr const char* kTvkFilter = "TVK Files (*.tvk)|*.tvk|All Files (*.*)|*.*||";

CTVKView& ViewOf(void* owner) { return *static_cast<CTVKView*>(owner); }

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
    for (const auto& [caption, text] : app.m_startNotices)
        Tell(caption, text);
    app.m_startNotices.clear();
    std::string error;
    if (!m_dataFile.Open(app.m_dataPath, error, app.m_dataFileStart))
        Tell("Data File", error);

    CViewCallbacks callbacks;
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
    SetTimer(kTimerId, kTimerMs);
}

void CTVKView::OnDestroy()
{
    KillTimer(kTimerId);
    // The chart windows are children of this window: they go with the
    // pages while the window is still there.
    m_currentPage = nullptr;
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
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(r, RGB(0, 0, 0));
}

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

// ---- The timer.

void CTVKView::OnTimer(UINT_PTR id)
{
    Default();
    if (id == kTimerId)
        Tick();
}

void CTVKView::Tick()
{
    if (m_busy == 1)
        return;
    m_busy = 1;
    Thread::Sleep(kTickSleepMs);
    CTVKApp& app = TheApp();
    if (app.m_running.load() == 1)
        TakeIntervals();
    if (m_currentPage)
        m_currentPage->Update();
    // Latched: only the arrows' own taps and a cleared run put them out.
    if (app.m_overSeen == 1)
        LightOverIndicators(true);
    if (app.m_underSeen == 1)
        LightUnderIndicators(true);
    Invalidate(FALSE);
    UpdateWindow();
    m_busy = 0;
}

void CTVKView::TakeIntervals()
{
    CTVKApp& app = TheApp();
    IntervalRecord* newest = app.TakeIntervals();
    app.m_overSeen = 0;
    app.m_underSeen = 0;
    if (!newest)
        return;
    app.KeepNewest(newest);
    IntervalRecord* oldest = newest;
    while (oldest->next)
        oldest = oldest->next;
    // The data file tells each failure once, however many records it fails.
    std::string error;
    for (IntervalRecord* r = oldest; r; r = r->prev) {
        if (!m_dataFile.WriteInterval(*r, error))
            Tell("Data File", error);
    }
    for (IntervalRecord* r = oldest; r;) {
        IntervalRecord* newer = r->prev;
        AppendToHistory(*r);
        if (r != newest)
            delete r;
        r = newer;
    }
    // The newest is all that is kept of the chain.
    newest->next = nullptr;
    if (m_stripChart) {
        m_stripChart->chart.SetData(app.m_chartValues, app.m_chartCount, app.m_chartBase, kSecondsPerPoint);
        m_stripChart->chart.Invalidate(TRUE);
    }
}

void CTVKView::AppendToHistory(const IntervalRecord& r)
{
    CTVKApp& app = TheApp();
    if (r.over == 1)
        app.m_overSeen = 1;
    if (r.under == 1)
        app.m_underSeen = 1;
    app.m_chartValues[app.m_chartCount] = r.levelZ.eqs;
    ++app.m_chartCount;
    if (app.m_chartCount > kChartLimit) {
        app.m_chartBase += kChartShift;
        app.m_chartCount -= kChartShift;
        std::copy(app.m_chartValues + kChartShift, app.m_chartValues + kChartShift + app.m_chartCount,
                  app.m_chartValues);
        if (m_stripChart)
            m_stripChart->chart.ShiftMarkers(kChartShift);
    }
}

void CTVKView::ClearRun()
{
    CTVKApp& app = TheApp();
    app.m_chartCount = 0;
    app.m_chartBase = 0;
    app.m_overSeen = 0;
    app.m_underSeen = 0;
    if (m_stripChart)
        m_stripChart->chart.ResetChart(true);
    // Analyzer, histogram and the intervals not yet taken, in one step
    // against the acquisition thread.
    app.RestartRun();
    LightOverIndicators(false);
    LightUnderIndicators(false);
}

void CTVKView::LightOverIndicators(bool lit)
{
    for (CMeterPage* p : Pages()) {
        if (CSkinButton* b = p->OverArrow())
            b->SetLit(lit);
    }
}

void CTVKView::LightUnderIndicators(bool lit)
{
    for (CMeterPage* p : Pages()) {
        if (CSkinButton* b = p->UnderArrow())
            b->SetLit(lit);
    }
}

// ---- Tests.

void CTVKView::StartStop()
{
    CTVKApp& app = TheApp();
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
        ++app.m_testNumber;
        m_rangeChanged = 0;
    }
    app.m_running.store(1);
    if (std::string error; !m_dataFile.WriteStartOfTest(app.m_jobName, app.m_areaName, app.m_testNumber, error))
        Tell("Data File", error);
}

// ---- The stylus.

void CTVKView::OnLButtonDown(UINT, CPoint point)
{
    Default();
    if (!m_currentPage)
        return;
    m_capturedWidget = m_currentPage->HitTest(point);
    if (m_capturedWidget)
        m_capturedWidget->Press();
}

void CTVKView::OnLButtonUp(UINT, CPoint point)
{
    Default();
    if (m_capturedWidget)
        m_capturedWidget->Release();
    if (!m_currentPage || !m_capturedWidget)
        return;
    // Every widget under the point, so that a label lying on a button never
    // blocks it. The list is read afresh at each step: a click that switches
    // the page goes on over the new page's widgets. A click may run a
    // panel's loop, in which the program can end: then nothing of this view
    // is left to read.
    const std::weak_ptr<bool> alive = AliveToken();
    for (std::size_t i = 0; m_currentPage && i < m_currentPage->Widgets().size(); ++i) {
        CSkinWidget* w = m_currentPage->Widgets()[i].get();
        if (!w->rect.PtInRect(point))
            continue;
        w->Click();
        if (const std::shared_ptr<bool> still = alive.lock(); !still || !*still)
            return;
    }
}

void CTVKView::OnLButtonDblClk(UINT, CPoint)
{
    Default();
    if (m_capturedWidget && m_capturedWidget->kind == CSkinWidget::kLabelKind)
        m_capturedWidget->Click();
}

// ---- The display range keys.

void CTVKView::OnKeyDown(UINT ch, UINT, UINT)
{
    Default();
    if (TheApp().m_running.load() == 1)
        return;
    int index = m_rangeIndex;
    if (ch == VK_UP)
        index = std::max(index - 1, 0);
    else if (ch == VK_DOWN)
        index = std::min(index + 1, int(displayrange::kRows.size()) - 1);
    if (index != m_rangeIndex)
        SetRange(index);
}

void CTVKView::SetRange(int index)
{
    m_rangeIndex = index;
    const DisplayRangeRow& row = CurrentRange();
    if (m_stripChart) {
        CStripChart& chart = m_stripChart->chart;
        chart.yMin = row.low;
        chart.yMax = row.high;
        chart.ResetChart(false);
    }
    if (m_octavePage && m_octavePage->BarChart()) {
        CBarChart& chart = m_octavePage->BarChart()->chart;
        chart.yMin = row.low;
        chart.yMax = row.high;
    }
    CTVKApp& app = TheApp();
    app.m_device.SetGains(row.gain, row.gain);
    app.SetCalibration(static_cast<float>(app.m_calibration[app.m_input]) - static_cast<float>(row.gain));
    app.m_rangeLow = row.low;
    app.m_rangeSpan = row.high - row.low;
    m_rangeChanged = 1;
}

// ---- The page callbacks.

void CTVKView::ShowPage(CSkinPage* page)
{
    if (!page)
        return;
    if (m_currentPage)
        m_currentPage->ShowWindows(false);
    m_currentPage = page;
    m_currentPage->ShowWindows(true);
    Invalidate(TRUE);
}

void CTVKView::OnTabMain(void* owner, int, int) { ViewOf(owner).ShowPage(ViewOf(owner).m_mainPage.get()); }
void CTVKView::OnTabOctaveLeq(void* owner, int, int) { ViewOf(owner).ShowPage(ViewOf(owner).m_octavePage.get()); }
void CTVKView::OnTabLeq(void* owner, int, int) { ViewOf(owner).ShowPage(ViewOf(owner).m_leqPage.get()); }
void CTVKView::OnTabDose(void* owner, int, int) { ViewOf(owner).ShowPage(ViewOf(owner).m_dosePage.get()); }
void CTVKView::OnTabLn(void* owner, int, int) { ViewOf(owner).ShowPage(ViewOf(owner).m_lnPage.get()); }

void CTVKView::OnStartStop(void* owner, int, int) { ViewOf(owner).StartStop(); }

void CTVKView::OnResetButton(void* owner, int, int)
{
    CTVKApp& app = TheApp();
    if (app.m_running.load() == 1)
        return;
    ++app.m_testNumber;
    ViewOf(owner).ClearRun();
}

void CTVKView::OnOverIndicator(void* owner, int, int) { ViewOf(owner).LightOverIndicators(false); }
void CTVKView::OnUnderIndicator(void* owner, int, int) { ViewOf(owner).LightUnderIndicators(false); }

void CTVKView::OnMarker(void* owner, int id, int)
{
    CTVKView& view = ViewOf(owner);
    const int code = CMainPage::MarkerCode(id);
    if (code < 0)
        return;
    // Both whether or not a test runs: the file has it at once, the chart
    // with the next history point.
    if (view.m_mainPage)
        view.m_mainPage->AddMarker(code);
    if (std::string error; !view.m_dataFile.WriteMarker(static_cast<std::uint8_t>(code), error))
        view.Tell("Data File", error);
}

void CTVKView::OnPickMainMetric(void* owner, int id, int)
{
    CTVKView& view = ViewOf(owner);
    if (view.m_mainPage)
        view.m_mainPage->PickMetric(id - CMainPage::kFirstPickId, &view);
}

void CTVKView::OnPickLeqMetric(void* owner, int id, int)
{
    CTVKView& view = ViewOf(owner);
    if (view.m_leqPage)
        view.m_leqPage->PickMetric(id - CLeqPage::kFirstPickId, &view);
}

void CTVKView::OnEditLnPercent(void* owner, int id, int)
{
    CTVKView& view = ViewOf(owner);
    if (view.m_lnPage)
        view.m_lnPage->EditPercent(id - CLnPage::kFirstEditId, &view);
}

void CTVKView::OnDoseSettings(void* owner, int, int)
{
    CTVKView& view = ViewOf(owner);
    if (view.m_dosePage)
        view.m_dosePage->EditDoseSettings(&view);
}

// ---- The menu commands.

void CTVKView::OnUpdateWhileStopped(CCmdUI* ui) { ui->Enable(TheApp().m_running.load() == 0); }

void CTVKView::OnCalibrate()
{
    CTVKApp& app = TheApp();
    CSelectInputDlg dialog(this, app, app.m_device);
    if (!app.m_device.IsPresent()) {
        MessageBox("JX7 Jacket is not present", "Hardware Error", MB_OK);
        return;
    }
    if (app.m_running.load() == 1)
        return;
    m_busy = 1;
    dialog.input = app.m_input;
    std::copy(std::begin(app.m_calibration), std::end(app.m_calibration), dialog.constants);
    const std::int32_t gain = CurrentRange().gain;
    dialog.rangeGain = gain;
    // Recorded while the dialog is open, so that it can show the newest
    // level; the timer takes none of it, and the run is cleared after.
    app.m_running.store(1);
    const std::weak_ptr<bool> alive = AliveToken();
    if (dialog.DoModal() == IDOK) {
        app.m_input = dialog.input;
        std::copy(std::begin(dialog.constants), std::end(dialog.constants), app.m_calibration);
    } else {
        app.m_device.SetInput(acquisition::DeviceTypeOf(app.m_input), 1);
        app.SetCalibration(static_cast<float>(app.m_calibration[app.m_input]) - static_cast<float>(gain));
    }
    ++app.m_testNumber;
    app.m_running.store(0);
    // The program may have ended while the dialog was up.
    if (const std::shared_ptr<bool> still = alive.lock(); !still || !*still) {
        app.RestartRun();
        return;
    }
    ClearRun();
    m_busy = 0;
}

void CTVKView::OnJobArea()
{
    CTVKApp& app = TheApp();
    CJobAreaDlg dialog;
    if (app.m_running.load() == 1)
        return;
    m_busy = 1;
    dialog.m_jobName = app.m_jobName;
    dialog.m_areaName = app.m_areaName;
    const std::weak_ptr<bool> alive = AliveToken();
    const INT_PTR result = dialog.DoModal();
    if (const std::shared_ptr<bool> still = alive.lock(); !still || !*still)
        return;
    if (result == IDOK) {
        app.m_jobName = dialog.m_jobName;
        app.m_areaName = dialog.m_areaName;
        ++app.m_testNumber;
        ClearRun();
    }
    m_busy = 0;
}

void CTVKView::OnFileReset()
{
    CTVKApp& app = TheApp();
    app.m_testNumber = 1;
    app.m_running.store(0);
    ClearRun();
    std::string error;
    if (!m_dataFile.Restart(error))
        MessageBox(error, "Data File", MB_OK | MB_ICONWARNING);
}

std::optional<std::string> CTVKView::ChooseTvkFile(const char* initialName)
{
    // Prompting before overwriting matters: the file chosen is replaced.
    CFileDialog dialog(FALSE, "tvk", initialName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kTvkFilter, this);
    const std::weak_ptr<bool> alive = AliveToken();
    const INT_PTR result = dialog.DoModal();
    if (const std::shared_ptr<bool> still = alive.lock(); !still || !*still)
        return std::nullopt;
    if (result != IDOK)
        return std::nullopt;
    return dialog.GetPathName();
}

void CTVKView::OnFileSaveAs()
{
    CTVKApp& app = TheApp();
    // Stopped, whether or not the save is then made.
    app.m_running.store(0);
    const std::optional<std::string> chosen = ChooseTvkFile(nullptr);
    if (!chosen)
        return;
    std::string error;
    if (!m_dataFile.SaveAs(*chosen, error)) {
        MessageBox(error, "Save As", MB_OK | MB_ICONWARNING);
        return;
    }
    app.m_testNumber = 1;
    ClearRun();
}

void CTVKView::OnFileSetDataPath()
{
    CTVKApp& app = TheApp();
    app.m_running.store(0);
    const std::optional<std::string> path = ChooseTvkFile(app.m_dataPath.c_str());
    if (!path)
        return;
    const std::string& chosen = *path;
    const std::string before = m_dataFile.Path();
    std::string error;
    const bool moved = m_dataFile.Move(chosen, error);
    if (!moved)
        MessageBox(error, "Set Data Path", MB_OK | MB_ICONWARNING);
    // A new file that cannot be opened leaves the data file where it was;
    // a move told of for the old file's sake has still been made.
    if (!moved && m_dataFile.Path() == before)
        return;
    app.m_dataPath = chosen;
    app.m_testNumber = 1;
    ClearRun();
}

// ---- Problems.

void CTVKView::Tell(const std::string& caption, const std::string& text)
{
    m_problems.emplace_back(caption, text);
    PostMessage(kShowProblem);
}

LRESULT CTVKView::OnShowProblem(WPARAM, LPARAM)
{
    if (m_problems.empty())
        return 0;
    auto [caption, text] = m_problems.front();
    m_problems.erase(m_problems.begin());
    MessageBox(text, caption, MB_OK | MB_ICONWARNING);
    return 0;
}
