#pragma once

#include "app/DisplayRange.h"
#include "platform/afx/CView.h"
#include "storage/DataFile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CCmdUI;
class CDosePage;
class CLeqPage;
class CLnPage;
class CMainPage;
class CMeterPage;
class COctaveLeqPage;
class CSkinPage;
class CSkinStripChart;
class CSkinWidget;
struct IntervalRecord;

// The meter's view and the controller of its screens: it shows one of the
// five pages, takes the recorded intervals into the data file and the
// strip-chart history every 200 ms, routes the stylus to the page's
// widgets, steps the display range with the Up and Down keys, and starts
// and stops tests.
class CTVKView : public CView {
public:
    static constexpr UINT_PTR kTimerId = 1234;
    static constexpr UINT kTimerMs = 200;
    // Lets the acquisition thread link what it is finishing before a tick.
    static constexpr std::uint32_t kTickSleepMs = 50;
    // The history shifts by kChartShift once it holds more than kChartLimit.
    static constexpr int kChartLimit = 950;
    static constexpr int kChartShift = 300;
    static constexpr double kSecondsPerPoint = 0.1;
    // Data file problems are told from the message loop, not from inside
    // the initial update or the timer, which a modal box would re-enter.
    static constexpr UINT kShowProblem = WM_USER + 0x100;

    CTVKView();
    ~CTVKView() override;

    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    LRESULT OnShowProblem(WPARAM, LPARAM);

    // One timer tick (does nothing while m_busy is 1).
    void Tick();
    // Starts the run afresh: history, markers, run analyzer, histogram,
    // range flags and indicators, and every interval not yet taken.
    void ClearRun();
    // Starts or stops a test.
    void StartStop();
    void ShowPage(CSkinPage* page);
    // The display range row in use.
    const DisplayRangeRow& CurrentRange() const { return displayrange::kRows[std::size_t(m_rangeIndex)]; }
    int RangeIndex() const { return m_rangeIndex; }
    // The menu commands: Calibrate and Job/Area (enabled only while no test
    // runs), and the File menu's Reset, Save As and Set Data Path.
    void OnCalibrate();
    void OnJobArea();
    void OnUpdateWhileStopped(CCmdUI* ui);
    void OnFileReset();
    void OnFileSaveAs();
    void OnFileSetDataPath();
    // The save-file dialog for a .tvk file: the path chosen, or nothing
    // when cancelled or when the program ended while it was up.
    std::optional<std::string> ChooseTvkFile(const char* initialName);
    // Moves the data file's sidecar and clips beside the saved measurement
    // and tells a drift between its calibrator checks.
    void CarrySidecarTo(const std::string& saved);
    // Lights or puts out the over or under arrows of all five pages.
    void LightOverIndicators(bool lit);
    void LightUnderIndicators(bool lit);

    // The view's callbacks of the page widgets; owner is the view.
    static void OnTabMain(void* owner, int id, int state);
    static void OnTabOctaveLeq(void* owner, int id, int state);
    static void OnTabLeq(void* owner, int id, int state);
    static void OnTabDose(void* owner, int id, int state);
    static void OnTabLn(void* owner, int id, int state);
    static void OnStartStop(void* owner, int id, int state);
    static void OnResetButton(void* owner, int id, int state);
    static void OnOverIndicator(void* owner, int id, int state);
    static void OnUnderIndicator(void* owner, int id, int state);
    static void OnMarker(void* owner, int id, int state);
    static void OnPickMainMetric(void* owner, int id, int state);
    static void OnPickLeqMetric(void* owner, int id, int state);
    static void OnEditLnPercent(void* owner, int id, int state);
    static void OnDoseSettings(void* owner, int id, int state);

    CSkinPage* m_currentPage = nullptr;
    CSkinWidget* m_capturedWidget = nullptr;
    std::unique_ptr<CMainPage> m_mainPage;
    std::unique_ptr<CLnPage> m_lnPage;
    std::unique_ptr<CDosePage> m_dosePage;
    std::unique_ptr<CLeqPage> m_leqPage;
    std::unique_ptr<COctaveLeqPage> m_octavePage;
    CSkinStripChart* m_stripChart = nullptr;
    // 1 while a tick runs and while the Calibrate or Job/Area dialog is
    // open: a tick then does nothing.
    int m_busy = 0;
    // Set by a display range change; the start that begins a new test for
    // it clears it.
    int m_rangeChanged = 0;
    // The test whose start is noted in the data file's sidecar; 0 once the
    // run is cleared, so that the next start notes its own.
    std::int32_t m_clockedTest = 0;
    DataFile m_dataFile;

    DECLARE_DYNCREATE(CTVKView)

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Takes the interval list into the data file, the range flags and the
    // strip-chart history.
    void TakeIntervals();
    void AppendToHistory(const IntervalRecord& record);
    void SetRange(int index);
    std::vector<CMeterPage*> Pages() const;
    // Tells the user from the message loop; caption and text.
    void Tell(const std::string& caption, const std::string& text);

    int m_rangeIndex = displayrange::kStartIndex;
    std::vector<std::pair<std::string, std::string>> m_problems;
};
