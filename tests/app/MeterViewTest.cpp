// The view controller with the real application, frame and pages: the
// timer tick and its history, the latches, the range keys, starting and
// stopping tests, the stylus rules and the main frame.

#include "display/CDosePage.h"
#include "display/CLeqPage.h"
#include "display/CLnPage.h"
#include "display/COctaveLeqPage.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/CCommandBar.h"
#include "platform/ui/MessageBoxWindow.h"
#include "skin/CSkinBarChart.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinLabel.h"
#include "skin/CSkinPopup.h"
#include "skin/CSkinStripChart.h"
#include "tests/app/MeterAppFixture.h"
#include "tests/support/RunProgram.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

class MeterView : public MeterApp {
protected:
    CMainPage& Main() { return *View().m_mainPage; }
    CStripChart& Strip() { return View().m_stripChart->chart; }
    CBarChart& Bars() { return View().m_octavePage->BarChart()->chart; }
    std::vector<CMeterPage*> AllPages()
    {
        return {View().m_mainPage.get(), View().m_leqPage.get(), View().m_octavePage.get(), View().m_lnPage.get(),
                View().m_dosePage.get()};
    }
    // Sums over the five pages, so 5 means lit everywhere and 0 means out everywhere.
    int LitOver()
    {
        int n = 0;
        for (CMeterPage* p : AllPages())
            n += p->OverArrow()->IsLit();
        return n;
    }
    int LitUnder()
    {
        int n = 0;
        for (CMeterPage* p : AllPages())
            n += p->UnderArrow()->IsLit();
        return n;
    }
    CMeterPage& Current() { return *dynamic_cast<CMeterPage*>(View().m_currentPage); }
    // Call it after Launch, with a jacket plugged in before that. The poll gives up after 3 s. A
    // start is refused until the jacket is present, so tests that start through the button need
    // this wait.
    void WaitForTheJacket()
    {
        for (int i = 0; i < 300 && !App().m_device.IsPresent(); ++i)
            Thread::Sleep(10);
        ASSERT_TRUE(App().m_device.IsPresent());
    }
    // Records n intervals of a 1 kHz sine whose amplitude grows by `step`
    // counts per interval from `from`.
    void RecordRising(int n, double from = 1000, double step = 10)
    {
        // RecordRising(3) records amplitudes 1000, 1010 and 1020. As each is louder than the last,
        // the order of the intervals can be read from their levels.
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(Record(Sine(1000, from + step * i).data()));
    }
    static const std::vector<MeasurementFile::Test>& Tests(const MeasurementFile& f) { return f.tests; }
};

TEST_F(MeterView, StartsOnTheMainPageAndTheTabsSwitchPagesAndTheirCharts)
{
    Launch();
    EXPECT_EQ(View().m_currentPage, View().m_mainPage.get());
    EXPECT_TRUE(Strip().IsWindowVisible());
    EXPECT_FALSE(Bars().IsWindowVisible());

    TapView(141, 515);  // Octave Leq
    EXPECT_EQ(View().m_currentPage, View().m_octavePage.get());
    EXPECT_FALSE(Strip().IsWindowVisible());
    EXPECT_TRUE(Bars().IsWindowVisible());

    // Between the Main and the Octave Leq tabs lies no tab.
    for (int x : {59, 70, 85}) {
        TapView(x, 515);
        EXPECT_EQ(View().m_currentPage, View().m_octavePage.get()) << x;
    }
    // Main stands last, since the checks after the loop need the strip chart back.
    const struct {
        int x;
        CSkinPage* page;
    } tabs[] = {{230, View().m_leqPage.get()},
                {292, View().m_dosePage.get()},
                {350, View().m_lnPage.get()},
                {29, View().m_mainPage.get()}};
    for (const auto& t : tabs) {
        TapView(t.x, 515);
        EXPECT_EQ(View().m_currentPage, t.page) << t.x;
    }
    EXPECT_TRUE(Strip().IsWindowVisible());
    EXPECT_FALSE(Bars().IsWindowVisible());
}

TEST_F(MeterView, StartWithoutAJacketTellsSoAndChangesNothing)
{
    Launch();
    Tick();
    std::string caption;
    // Queued before the tap, because the tap does not return while the message box is up. The
    // caption and the picture are taken before Return is posted to close it.
    WhenIdle([&] {
        HWND box = Foreground();
        if (box && CWnd::FromHandle(box)->GetClassName() == MessageBoxWindow::kClassName)
            caption = CWnd::FromHandle(box)->GetWindowText();
        EXPECT_TRUE(MatchesGolden(ClientShot(), "start_without_jacket"));
        PostKey(VK_RETURN);
    });
    TapWidget(&Main(), 31);
    EXPECT_EQ(caption, "Hardware Error");
    EXPECT_EQ(App().m_running.load(), 0);
    Tick();
    EXPECT_EQ(Main().StartStopLabel()->Text(), "Start");
    // DataFileAfterQuit ends the program, so the checks on App() and View() come before it, here
    // and in the tests below.
    MeasurementFile f = DataFileAfterQuit();
    EXPECT_TRUE(f.tests.empty());
    EXPECT_TRUE(f.ended);
}

TEST_F(MeterView, StartStopNewTestAndTheRangeKeysMoveTheTestAsTheStateTableSays)
{
    PlugIn("calibrator:94");
    Launch();
    WaitForTheJacket();
    auto startStop = [&] { TapWidget(&Main(), 31); };
    auto newTest = [&] { TapWidget(&Main(), 32); };
    // Each step acts on the state the one before left, so the rows form one sequence and cannot be
    // reordered. The numbers are the values expected after the act.
    struct Step {
        const char* what;
        std::function<void()> act;
        int running, testNumber, rangeChanged;
    };
    // The range change sets m_rangeChanged to 1 but leaves the test number at 1. The next start
    // uses the flag up: it moves to test 2 and clears it. A later stop and start finds 0 and stays
    // in test 2.
    const Step steps[] = {
        {"a start with no range change keeps the test number", startStop, 1, 1, 0},
        {"a range key while running does nothing", [&] { Key(VK_DOWN); }, 1, 1, 0},
        {"a new test while running does nothing", newTest, 1, 1, 0},
        {"stop", startStop, 0, 1, 0},
        {"a range change while stopped", [&] { Key(VK_DOWN); }, 0, 1, 1},
        {"the first start after it begins a new test", startStop, 1, 2, 0},
        {"stop", startStop, 0, 2, 0},
        {"the next start continues that test", startStop, 1, 2, 0},
        {"stop", startStop, 0, 2, 0},
        {"a new test while stopped", newTest, 0, 3, 0},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(App().m_running.load(), s.running) << s.what;
        EXPECT_EQ(App().m_testNumber, s.testNumber) << s.what;
        EXPECT_EQ(View().m_rangeChanged, s.rangeChanged) << s.what;
    }
    MeasurementFile f = DataFileAfterQuit();
    std::vector<int> numbers;
    for (const auto& t : f.tests)
        numbers.push_back(t.number);
    // The starts gave 1, then 2 after the range change, then 2 again. Test 3 is not in the file,
    // because it was not started before the quit.
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 2})) << "one start-of-test item per start";
    EXPECT_EQ(f.tests[0].job, "Untitled Job");
    EXPECT_EQ(f.tests[0].area, "TVK-7 Measurement");
}

TEST_F(MeterView, EachTickWritesItsIntervalsOldestFirstAndKeepsTheNewest)
{
    Launch();
    // The flag is set directly, so the tick takes intervals without a start or a jacket.
    App().m_running.store(1);
    RecordRising(3);
    Tick();
    EXPECT_EQ(App().m_chartCount, 3);
    const IntervalRecord* kept = App().m_newestRecord;
    ASSERT_NE(kept, nullptr);
    // The tick takes the whole list and keeps just the newest record, cut off from the others.
    EXPECT_EQ(kept->next, nullptr);
    // From 2000 the amplitudes stay above the 1020 reached before, so all five rise and one order
    // check spans both ticks.
    RecordRising(2, 2000);
    Tick();
    EXPECT_EQ(App().m_chartCount, 5);
    EXPECT_EQ(App().m_chartBase, 0);
    EXPECT_EQ(Strip().Count(), 5.0);
    EXPECT_EQ(Strip().DataOffset(), 0);
    std::vector<float> history(App().m_chartValues, App().m_chartValues + 5);
    const float newest = App().m_newestRecord->levelZ.eqs;
    // A tick while stopped takes nothing.
    App().m_running.store(0);
    RecordRising(1, 5000);
    Tick();
    EXPECT_EQ(App().m_chartCount, 5);

    MeasurementFile f = DataFileAfterQuit();
    ASSERT_EQ(f.tests.size(), 1u);
    const auto& intervals = f.tests[0].intervals;
    // Five and not six: the interval recorded after the stop reached neither the history nor the
    // file.
    ASSERT_EQ(intervals.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(intervals[i].levelZ.eqs, history[i]) << "history and file in the same order, " << i;
        if (i > 0) {
            EXPECT_GT(intervals[i].levelZ.eqs, intervals[i - 1].levelZ.eqs) << "oldest first, " << i;
        }
    }
    EXPECT_EQ(intervals[4].levelZ.eqs, newest);
}

TEST_F(MeterView, TheHistoryShiftsBy300WhenItPasses950AndTheMarkersFollow)
{
    Launch();
    App().m_running.store(1);
    // The batches of 100, 350 and 500 make 950 together. Each starts louder than the one before
    // ended, so no two points have the same amplitude and a shift by the wrong count would show.
    RecordRising(100);
    Tick();
    TapWidget(&Main(), 14);  // marker 1, on point 100
    RecordRising(350, 2000);
    Tick();
    TapWidget(&Main(), 15);  // marker 2, on point 450
    RecordRising(500, 6000);
    Tick();
    EXPECT_EQ(App().m_chartCount, 950) << "950 entries do not shift yet";
    EXPECT_EQ(App().m_chartBase, 0);
    std::vector<float> before(App().m_chartValues, App().m_chartValues + 950);
    // The 951st point passes the limit: 300 are dropped, 651 stay and the base becomes 300. Base
    // plus count gives 951 elapsed intervals, which at ten per second is 95.1 s, or 1:35.1.
    RecordRising(1, 12000);
    Tick();
    EXPECT_EQ(App().m_chartCount, 651);
    EXPECT_EQ(App().m_chartBase, 300);
    EXPECT_EQ(App().ElapsedIntervals(), 951);
    EXPECT_EQ(Main().ElapsedLabel()->Text(), "1:35.1");
    // Compares the 650 values that survive: old index 300 is now index 0. The new point follows
    // them at index 650.
    EXPECT_TRUE(std::equal(before.begin() + 300, before.end(), App().m_chartValues));
    EXPECT_EQ(Strip().Count(), 651.0);
    EXPECT_EQ(Strip().DataOffset(), 300);
    std::vector<std::pair<int, int>> markers;
    for (const StripMarker& m : Strip().Markers())
        markers.emplace_back(m.position, m.code);
    // Markers move with the data: 450 - 300 = 150, while 100 - 300 falls below zero and that
    // marker is removed.
    EXPECT_EQ(markers, (std::vector<std::pair<int, int>>{{150, 2}})) << "marker 1 was on a dropped point";
}

TEST_F(MeterView, OverAndUnderLatchUntilTheirArrowsOrAClearedRunPutThemOut)
{
    Launch();
    App().m_running.store(1);
    // Older over, newer not: the batch still had an over interval.
    ASSERT_TRUE(Record(Sine(1000, 20000, 31001).data()));
    // 31001 counts as over and 31000 does not. The flag is set when one interval of the batch was
    // over; going by the newest alone would miss the older one.
    ASSERT_TRUE(Record(Sine(1000, 20000, 31000).data()));
    Tick();
    EXPECT_EQ(App().m_overSeen, 1);
    EXPECT_EQ(App().m_underSeen, 0);
    EXPECT_EQ(LitOver(), 5);
    EXPECT_EQ(LitUnder(), 0);
    EXPECT_EQ(Main().OverLabel()->Text(), "Over");
    EXPECT_EQ(Main().UnderLabel()->Text(), "");

    // A batch without: the label goes, the arrows stay.
    // A tone of one count lies below the linear range once the weighting
    // filters' answer to the loud tone's end has died away, in the second.
    ASSERT_TRUE(Record(Sine(1000, 1, 0).data()));
    ASSERT_TRUE(Record(Sine(1000, 1, 0).data()));
    Tick();
    // The flags and labels describe the latest batch, so this one turns them round. The arrows
    // remember earlier batches, which is why both are now lit.
    EXPECT_EQ(App().m_overSeen, 0);
    EXPECT_EQ(App().m_underSeen, 1);
    EXPECT_EQ(Main().OverLabel()->Text(), "");
    EXPECT_EQ(Main().UnderLabel()->Text(), "Under");
    EXPECT_EQ(LitOver(), 5);
    EXPECT_EQ(LitUnder(), 5);

    // Stopped: a tap on an arrow puts it out on all five pages; the next
    // tick lights it again while its flag stays set.
    App().m_running.store(0);
    TapWidget(&Main(), 35);
    EXPECT_EQ(LitUnder(), 0);
    EXPECT_EQ(LitOver(), 5);
    // The tap put out the arrows but left m_underSeen at 1, and a tick while stopped takes no
    // batch that could clear it.
    Tick();
    EXPECT_EQ(LitUnder(), 5) << "the flag still set relights it";
    TapWidget(&Main(), 34);
    EXPECT_EQ(LitOver(), 0);
    Tick();
    EXPECT_EQ(LitOver(), 0) << "no over flag left to relight it";

    TapWidget(&Main(), 32);  // new test
    // The new test clears the flags as well as the arrows, so the tick after it has nothing to
    // relight them with.
    EXPECT_EQ(LitUnder(), 0);
    Tick();
    EXPECT_EQ(LitUnder(), 0);
    EXPECT_EQ(Main().UnderLabel()->Text(), "");
}

TEST_F(MeterView, TheRangeKeysStepThroughTheTableAndStopAtItsEnds)
{
    PlugIn("calibrator:94");
    Launch();
    WaitForTheJacket();
    // Read once, before the first key: each row's gain is subtracted from this value and not from
    // what the row before left. Row 0 gives calibration - 28, row 2 the calibration itself.
    const float calibration = static_cast<float>(App().m_calibration[App().m_input]);
    struct Case {
        UINT key;
        int index;
        double low, high;
        int gain;
        bool changes;
    };
    // The range starts at row 2, so the first key up leads to row 1. The table ends at rows 0 and
    // 3, where a further press leaves all as it was, the flag included. 0xC1 at row 0 and VK_LEFT
    // at row 3 change nothing either.
    const Case cases[] = {
        {VK_UP, 1, 20, 110, 20, true},  {VK_UP, 0, 5, 95, 28, true},     {VK_UP, 0, 5, 95, 28, false},
        {0xC1, 0, 5, 95, 28, false},    {VK_DOWN, 1, 20, 110, 20, true}, {VK_DOWN, 2, 35, 125, 0, true},
        {VK_DOWN, 3, 65, 155, 0, true}, {VK_DOWN, 3, 65, 155, 0, false}, {VK_LEFT, 3, 65, 155, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.key) + " to row " + std::to_string(c.index));
        // Cleared by hand for each case. No test is started here, so a flag left from the case
        // before would look like a change made by this key.
        View().m_rangeChanged = 0;
        Key(c.key);
        EXPECT_EQ(View().RangeIndex(), c.index);
        EXPECT_EQ(View().m_rangeChanged, c.changes ? 1 : 0);
        EXPECT_EQ(Strip().yMin.get(), c.low);
        EXPECT_EQ(Strip().yMax.get(), c.high);
        EXPECT_EQ(Bars().yMin.get(), c.low);
        EXPECT_EQ(Bars().yMax.get(), c.high);
        EXPECT_EQ(App().m_rangeLow, float(c.low));
        EXPECT_EQ(App().m_rangeSpan, float(c.high - c.low));
        // The gain raises the signal before it is measured, so the calibration goes down by the
        // same number of dB. Both analyzers must follow, or the run and the monitor would read
        // differently after a range key.
        EXPECT_EQ(App().m_runAnalyzer.Calibration(), calibration - float(c.gain));
        EXPECT_EQ(App().m_monitorAnalyzer.Calibration(), calibration - float(c.gain));
    }
    // Row 0 of the table on the scale labels, and the gains at the jacket.
    Key(VK_UP);
    // Three presses lead from row 3 back to row 0.
    Key(VK_UP);
    Key(VK_UP);
    Tick();
    const char* scale[] = {"81.5", "64.4", "50.0", "34.7"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Main().ScaleLabel(i)->Text(), scale[i]);
    Quit();
    // The program quits first and then the jacket is dropped, so the trace is read after both have
    // finished with it.
    m_jacket.reset();
    const std::string trace = Slurp(TracePath());
    EXPECT_NE(trace.find("level A fine=195 0dB gain=28dB"), std::string::npos) << "gain 28 dB sent for row 0";
}

TEST_F(MeterView, AReleaseClicksEveryWidgetUnderThePointWhenItsPressHitOne)
{
    Launch();
    // The test number label lies on the new-test button: a tap on the text
    // still starts a new test.
    TapView(354, 465);
    EXPECT_EQ(App().m_testNumber, 2);

    // Down on a marker button, up on the Leq tab: the view clicks what lies
    // under the release point.
    auto stylus = [&](InputEvent::Kind kind, int x, int y) {
        Input(kind, x + shell::kClientArea.left, y + shell::kClientArea.top);
        PumpPending();
    };
    stylus(InputEvent::Kind::StylusDown, 70, 280);
    stylus(InputEvent::Kind::StylusUp, 230, 515);
    // The press hit a widget, though not this tab, and that is enough for the release to click.
    EXPECT_EQ(View().m_currentPage, View().m_leqPage.get());

    // Down where no widget is, up on a tab: nothing.
    stylus(InputEvent::Kind::StylusDown, 300, 60);
    // With no widget captured at the press the release is ignored, so the page stays Leq although
    // the release lies on the Main tab.
    EXPECT_EQ(View().m_capturedWidget, nullptr);
    stylus(InputEvent::Kind::StylusUp, 29, 515);
    EXPECT_EQ(View().m_currentPage, View().m_leqPage.get());
}

TEST_F(MeterView, MarkersGoToTheFileAtOnceAndOntoTheNextHistoryPoint)
{
    Launch();
    TapWidget(&Main(), 23);  // pictured 10: marker 0
    TapWidget(&Main(), 16);  // marker 3
    std::vector<std::pair<int, int>> markers;
    for (const StripMarker& m : Strip().Markers())
        markers.emplace_back(m.position, m.code);
    // The history is empty, so the next point is 0 for both. The chart's list has the later marker
    // first, while the file below has them in the order of the taps.
    EXPECT_EQ(markers, (std::vector<std::pair<int, int>>{{0, 3}, {0, 0}})) << "newest first, on the next point";
    MeasurementFile f = DataFileAfterQuit();
    ASSERT_EQ(f.markers.size(), 2u) << "written while no test runs";
    EXPECT_EQ(f.markers[0].number, 0);
    EXPECT_EQ(f.markers[1].number, 3);
    const std::string bytes = Slurp(ProgramFile("tempdata.tvk"));
    // The length is needed because of the zero byte. Each marker takes two bytes with its number
    // second: 0, then 3.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x90\x00\x90\x03", 4));
}

TEST_F(MeterView, ANewTestClearsTheRunAndEveryIntervalNotYetTakenButKeepsTheNewest)
{
    Launch();
    App().m_running.store(1);
    RecordRising(5);
    Tick();
    TapWidget(&Main(), 17);
    // Stopped first, since the new-test button does nothing while a test runs.
    App().m_running.store(0);
    RecordRising(2);  // linked after the stop, never taken
    // Intervals are still linked while stopped, though no tick takes them. Left in the list, they
    // would be counted into the next test.
    ASSERT_NE(App().m_intervalList, nullptr);
    const IntervalRecord* newest = App().m_newestRecord;
    TapWidget(&Main(), 32);
    EXPECT_EQ(App().m_testNumber, 2);
    EXPECT_EQ(App().m_chartCount, 0);
    EXPECT_EQ(App().m_chartBase, 0);
    EXPECT_EQ(Strip().Count(), 0.0);
    EXPECT_TRUE(Strip().Markers().empty());
    EXPECT_EQ(App().m_intervalList, nullptr);
    EXPECT_EQ(App().m_histogram.Total(), 0);
    // The same record, by address, has to outlive the clearing of the list.
    EXPECT_EQ(App().m_newestRecord, newest);
    TapView(350, 515);  // Ln
    Tick();
    EXPECT_EQ(View().m_lnPage->Level(0)->Text(), "5.00") << "the histogram's floor before two intervals";
    EXPECT_EQ(View().m_lnPage->ElapsedLabel()->Text(), "0:00.0");
}

TEST_F(MeterView, DoseSettingsChosenOnTheDosePageCountFromTheNextClearedRun)
{
    Launch();
    TapView(292, 515);  // Dose
    // Settings, then in the panel at (150, 150): rate 4, the threshold
    // entry, 7 and 5 on the keypad (also at (150, 150)), its OK, then OK.
    const CPoint taps[] = {{415, 181}, {237, 240}, {293, 285}, {188, 231}, {228, 269}, {273, 363}, {288, 364}};
    // All taps are queued before the first pump. The first one opens the panel, and its handling
    // does not return until the panel closes, so the others must already be waiting.
    for (const CPoint& p : taps) {
        Input(InputEvent::Kind::StylusDown, p.x + shell::kClientArea.left, p.y + shell::kClientArea.top);
        Input(InputEvent::Kind::StylusUp, p.x + shell::kClientArea.left, p.y + shell::kClientArea.top);
    }
    PumpPending();
    EXPECT_EQ(App().m_doseExchangeRate, 4);
    EXPECT_EQ(App().m_doseThreshold, 75.0f);
    EXPECT_EQ(App().m_doseCriterion, 85.0f) << "not chosen: kept";
    // The page stores the settings in the application, and the analyzer takes them up when the run
    // is cleared. Otherwise one run would be counted partly at rate 5 and partly at 4.
    EXPECT_EQ(App().m_runAnalyzer.ExchangeRate(), 5) << "never in the middle of a run";
    EXPECT_EQ(App().m_runAnalyzer.Threshold(), 80.0f);
    TapWidget(View().m_dosePage.get(), 19);  // new test
    EXPECT_EQ(App().m_runAnalyzer.ExchangeRate(), 4);
    EXPECT_EQ(App().m_runAnalyzer.Threshold(), 75.0f);
    EXPECT_EQ(App().m_runAnalyzer.Criterion(), 85.0f);
}

TEST_F(MeterView, TheMetricPickerOfAMainLineStoresItsCode)
{
    Launch();
    ASSERT_EQ(App().m_lineMetric[1], 9);  // LCS
    // Line 2, then Z and OK in the picker at (150, 150).
    const CPoint taps[] = {{189, 400}, {261, 321}, {224, 366}};
    for (const CPoint& p : taps) {
        Input(InputEvent::Kind::StylusDown, p.x + shell::kClientArea.left, p.y + shell::kClientArea.top);
        Input(InputEvent::Kind::StylusUp, p.x + shell::kClientArea.left, p.y + shell::kClientArea.top);
    }
    PumpPending();
    EXPECT_EQ(App().m_lineMetric[1], 16);  // LZS
    Tick();
    EXPECT_EQ(Main().Line(1)->Text(), "0.0 LZS");
    // The keys reach the view again once the panel is gone.
    Key(VK_DOWN);
    // From the starting row 2 the key leads to row 3; a key that did not reach the view would
    // leave it at 2.
    EXPECT_EQ(View().RangeIndex(), 3);
}

TEST_F(MeterView, TheKeypadOfAnLnRowStoresItsPercentage)
{
    Launch();
    TapView(350, 515);  // Ln
    // Row 2, then 4, 5 and OK on the keypad at (150, 150).
    const CPoint taps[] = {{112, 207}, {188, 269}, {228, 269}, {273, 363}};
    for (const CPoint& p : taps) {
        Input(InputEvent::Kind::StylusDown, p.x + shell::kClientArea.left, p.y + shell::kClientArea.top);
        Input(InputEvent::Kind::StylusUp, p.x + shell::kClientArea.left, p.y + shell::kClientArea.top);
    }
    PumpPending();
    // The keypad drops the older digit each time: 80, then 04 after the 4, then 45 after the 5.
    EXPECT_EQ(App().m_lnPercent[1], 45) << "80 typed over: the last two digits";
    Tick();
    EXPECT_EQ(View().m_lnPage->Percent(1)->Text(), "45");
}

TEST_F(MeterView, ATapOutsideAnOpenKeypadClosesItAndReachesNothingBeneath)
{
    PlugIn("calibrator:94");
    Launch();
    // With a jacket present, a Start that got through would run the meter. So m_running at 0 shows
    // that the tap was held back, not that it was refused for want of hardware.
    WaitForTheJacket();
    TapView(350, 515);  // Ln
    ASSERT_EQ(View().m_currentPage, View().m_lnPage.get());
    CCommandBar* bar = CCommandBar::FromFrame(AfxGetMainWnd());
    ASSERT_NE(bar, nullptr);
    // The size of the list stands for "not found", which the ASSERT_LT below catches before the
    // index is used.
    std::size_t calibrate = bar->Items().size();
    for (std::size_t i = 0; i < bar->Items().size(); ++i) {
        if (bar->Items()[i].text.find("Calibrate") != std::string::npos)
            calibrate = i;
    }
    ASSERT_LT(calibrate, bar->Items().size());
    CRect barRect;
    bar->GetWindowRect(&barRect);
    // ItemRect counts from the bar's own corner, so the bar's place on the screen is added for
    // Input.
    const CPoint calibrateItem = bar->ItemRect(calibrate).CenterPoint() + barRect.TopLeft();
    const CPoint startWidget = [&] {
        const CPoint c = View().m_lnPage->Find(25)->rect.CenterPoint();
        return CPoint{c.x + shell::kClientArea.left, c.y + shell::kClientArea.top};
    }();
    const struct {
        const char* what;
        CPoint at;
    } outside[] = {
        {"the Main tab", {29 + shell::kClientArea.left, 515 + shell::kClientArea.top}},
        {"Start", startWidget},
        {"Calibrate on the menu bar", calibrateItem},
        {"a second keypad's row", {112 + shell::kClientArea.left, 240 + shell::kClientArea.top}},
    };
    const std::int32_t before = App().m_lnPercent[1];
    for (const auto& o : outside) {
        SCOPED_TRACE(o.what);
        bool panelWasOpen = false;
        HWND foregroundThen = nullptr;
        // Queued before TapView, which does not return until the keypad closes. It therefore runs
        // with the keypad open, and the taps it sends are met by the keypad first.
        WhenIdle([&] {
            panelWasOpen = ::GetDlgItem(ViewPtr()->m_hWnd, CSkinPopup::kControlId) != nullptr;
            foregroundThen = Foreground();
            // A digit, then the tap outside.
            Input(InputEvent::Kind::StylusDown, 188 + shell::kClientArea.left, 269 + shell::kClientArea.top);
            Input(InputEvent::Kind::StylusUp, 188 + shell::kClientArea.left, 269 + shell::kClientArea.top);
            Input(InputEvent::Kind::StylusDown, o.at.x, o.at.y);
            Input(InputEvent::Kind::StylusUp, o.at.x, o.at.y);
        });
        TapView(112, 207);  // the keypad of row 2
        PumpPending();
        EXPECT_TRUE(panelWasOpen);
        EXPECT_EQ(::GetDlgItem(ViewPtr()->m_hWnd, CSkinPopup::kControlId), nullptr) << "the keypad is closed";
        // The digit 4 had been typed by then, so an accepted entry would have turned 80 into 04.
        EXPECT_EQ(App().m_lnPercent[1], before) << "closed as a cancel";
        EXPECT_EQ(View().m_currentPage, View().m_lnPage.get());
        EXPECT_EQ(App().m_running.load(), 0);
        EXPECT_EQ(Foreground(), foregroundThen) << "no dialog came up";
    }
}

TEST_F(MeterView, ClosingTheProgramWhileAPanelIsOpenEndsItCleanly)
{
    Launch();
    bool panelWasOpen = false;
    // The close is posted from within the panel's wait, so the panel's own loop has to handle it
    // and let the tap below return.
    WhenIdle([&] {
        panelWasOpen = ::GetDlgItem(ViewPtr()->m_hWnd, CSkinPopup::kControlId) != nullptr;
        // As the File menu's Exit would, while the panel waits for its OK.
        AfxGetMainWnd()->PostMessage(WM_CLOSE);
    });
    TapWidget(&Main(), CMainPage::kFirstPickId);
    PumpPending();
    EXPECT_TRUE(panelWasOpen);
    // The view is destroyed by now, so View() and Main() have nothing left to refer to; ViewPtr()
    // can still be asked.
    EXPECT_EQ(ViewPtr(), nullptr);
    // No test was started, so the end item is the whole file, a single byte.
    EXPECT_EQ(Slurp(ProgramFile("tempdata.tvk")), "\x85") << "closed with its end item";
}

TEST_F(MeterView, HelpIndexDoesNothingAndMinimisingEndsTheProgramAsExitDoes)
{
    Launch();
    CCommandBar* bar = CCommandBar::FromFrame(AfxGetMainWnd());
    ASSERT_NE(bar, nullptr);
    std::string error;
    EXPECT_TRUE(bar->Invoke("Help/Index", &error)) << error;
    PumpPending();
    EXPECT_NE(AfxGetMainWnd()->GetSafeHwnd(), nullptr);

    // Sends the message the frame gets when it is minimised. The pump after it carries out
    // whatever the handler posted, so the program has ended before the checks.
    AfxGetMainWnd()->SendMessage(WM_SIZE, SIZE_MINIMIZED, 0);
    PumpPending();
    EXPECT_EQ(ViewPtr(), nullptr);
    EXPECT_EQ(Slurp(ProgramFile("tempdata.tvk")), "\x85") << "closed with its end item";
}

}  // namespace
