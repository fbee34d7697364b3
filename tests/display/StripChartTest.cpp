#include "charts/CStripChart.h"
#include "display/CMainPage.h"

#include "tests/display/ChartHost.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr CRect kMainChart{24, 64, 450, 254};  // client 426 x 190
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kGrid = RGB(240, 220, 100);
constexpr COLORREF kAxis = RGB(255, 153, 71);

class StripChart : public ChartHost {
protected:
    void SetUp() override
    {
        ChartHost::SetUp();
        Place(chart, kMainChart);
        CMainPage::ApplyChartSettings(chart, 35.0, 125.0);
    }
    void Feed(const std::vector<float>& history, int offset = 0)
    {
        chart.SetData(history.data(), int(history.size()), offset, 0.1);
        Repaint(chart);
    }
    // Columns of row y that show the trace.
    std::vector<int> RedColumns(int y) const
    {
        std::vector<int> xs;
        for (int x = 0; x < m_size.cx; ++x) {
            if (At(x, y) == kRed)
                xs.push_back(x);
        }
        return xs;
    }

    CStripChart chart;
};

std::vector<float> Wavy(int n)
{
    std::vector<float> v;
    for (int i = 0; i < n; ++i)
        v.push_back(60.0f + 30.0f * float(std::sin(i / 7.0)));
    return v;
}

TEST_F(StripChart, LevelLinesSitAtTheWorkedRows)
{
    Repaint(chart);
    // 50, 65, 80, 95 and 110 dB; 35 and 125 get no line.
    for (int y : {159, 128, 96, 65, 34}) {
        EXPECT_GT(CountInRow(y, 2, 424, kGrid), 100) << "row " << y;
        EXPECT_EQ(CountInRow(y - 1, 2, 424, kGrid), 0) << "row " << y - 1;
        EXPECT_EQ(CountInRow(y + 1, 2, 424, kGrid), 0) << "row " << y + 1;
    }
    EXPECT_EQ(CountInRow(189, 2, 424, kGrid), 0);
    // The axis runs down column 1.
    for (int y : {0, 90, 188})
        EXPECT_EQ(At(1, y), kAxis);
    EXPECT_EQ(At(1, 189), kBlack);
}

TEST_F(StripChart, TimeLabelsStartFourPixelsLeftOfTheirTime)
{
    Repaint(chart);
    // The labels stand on the bottom edge, below the lowest level line.
    std::vector<int> starts;
    bool inLabel = false;
    int gap = 0;
    for (int x = 3; x < m_size.cx; ++x) {
        bool ink = false;
        for (int y = 170; y < m_size.cy; ++y)
            ink |= At(x, y) != kBlack;
        if (ink && !inLabel)
            starts.push_back(x);
        gap = ink ? 0 : gap + 1;
        inLabel = ink || (inLabel && gap < 6);
    }
    const std::vector<int> times = {18, 69, 120, 170, 221, 272, 322, 373};  // 0:48 ... 0:06
    ASSERT_EQ(starts.size(), times.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_GE(starts[i], times[i] - 4) << "label " << i;
        EXPECT_LE(starts[i], times[i] - 2) << "label " << i;
    }
}

TEST_F(StripChart, AShortHistoryStartsAtItsOldestPointAndEndsBeforeNow)
{
    // 72 dB lies on row 113, clear of the level lines.
    Feed(std::vector<float>(20, 72.0f));
    const std::vector<int> xs = RedColumns(113);
    ASSERT_FALSE(xs.empty());
    // Oldest at (W - 2) - count x s = 424 - 16.88; the last line stops one
    // pixel short of the newest point at 423.
    EXPECT_EQ(xs.front(), 407);
    EXPECT_EQ(xs.back(), 422);
    EXPECT_EQ(int(xs.size()), 422 - 407 + 1);
}

TEST_F(StripChart, ALongHistoryShowsOnlyTheNewestVisiblePoints)
{
    // 498 points fit: with 600 the first visible is index 102.
    std::vector<float> history(600, 60.0f);
    for (int i = 0; i < 102; ++i)
        history[std::size_t(i)] = 120.0f;
    Feed(history);
    EXPECT_TRUE(RedColumns(14).empty());  // 120 dB
    const std::vector<int> xs = RedColumns(138);
    ASSERT_FALSE(xs.empty());
    EXPECT_EQ(xs.front(), 3);  // x(102) = 424 - 498 x 0.844
    EXPECT_EQ(xs.back(), 422);
}

TEST_F(StripChart, NoDataOrNoPointsShowOnlyTheBackground)
{
    Repaint(chart);
    const Surface empty = Shot();
    chart.SetData(nullptr, 0, 0, 0.1);
    Repaint(chart);
    EXPECT_EQ(Shot().Pixels(), empty.Pixels());
    Feed(std::vector<float>(50, 72.0f));
    EXPECT_FALSE(RedColumns(113).empty());
    chart.ResetChart(true);
    Repaint(chart);
    EXPECT_EQ(Shot().Pixels(), empty.Pixels());
}

TEST_F(StripChart, AMarkerWaitsForItsPointAndIsDrawnAtItsX)
{
    Feed(std::vector<float>(120, 72.0f));
    chart.AddMarker(5);
    ASSERT_EQ(chart.Markers().front().position, 120);
    Repaint(chart);
    EXPECT_EQ(CountInRow(100, 0, m_size.cx, kYellow), 0) << "drawn before its point came";

    Feed(std::vector<float>(121, 72.0f));
    // The newest point is at x = 423: the marker line runs through it from
    // top to bottom, its number at the top starting 10 pixels to the left.
    // (Where a dotted level line crosses it, the layers combine by OR.)
    for (int y = 20; y < m_size.cy; ++y)
        ASSERT_EQ(At(423, y) & kYellow, kYellow) << "row " << y;
    EXPECT_EQ(CountInRow(100, 0, m_size.cx, kYellow), 1);
    int text = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 413; x < 423; ++x)
            text += At(x, y) != kBlack && At(x, y) != kYellow;
    }
    EXPECT_GT(text, 5);
}

TEST_F(StripChart, ALongRunDrawsAtEveryTickWhatAFullRedrawDraws)
{
    // 100 s of a run as the view feeds it: two points a tick, the 300
    // oldest dropped once the history passes 950, a marker at 75 s.
    std::vector<float> history;
    const std::vector<float> wavy = Wavy(1000);
    int offset = 0;
    int compared = 0;
    for (int tick = 1; tick <= 500; ++tick) {
        for (int k = 0; k < 2; ++k)
            history.push_back(wavy[std::size_t(offset) + history.size()]);
        if (history.size() > 950) {
            history.erase(history.begin(), history.begin() + 300);
            offset += 300;
            chart.ShiftMarkers(300);
        }
        Feed(history, offset);
        if (tick == 375)
            chart.AddMarker(4);
        if (tick == 175) {
            // 35 s: 350 points, the oldest at (W - 2) - 350 x s = 128.6.
            int oldest = m_size.cx;
            for (int y = 0; y < m_size.cy; ++y) {
                const std::vector<int> xs = RedColumns(y);
                if (!xs.empty())
                    oldest = std::min(oldest, xs.front());
            }
            EXPECT_EQ(oldest, 128);
        }
        if (tick % 25 == 0) {
            const Surface ticked = Shot();
            chart.ResetChart(false);
            Repaint(chart);
            ASSERT_EQ(Shot().Pixels(), ticked.Pixels()) << "at " << tick * 0.2 << " s";
            ++compared;
        }
    }
    EXPECT_EQ(compared, 20);
    // At 100 s the marker of 75 s stands 25 s back: 424 - 25 x 8.44 = 213,
    // between the labels 0:24 (x = 221) and 0:30 (x = 170).
    ASSERT_EQ(chart.Markers().front().position, 750 - 300);
    for (int y = 20; y < m_size.cy; ++y)
        ASSERT_EQ(At(213, y) & kYellow, kYellow) << "row " << y;
}

TEST_F(StripChart, NumbersOfMarkersCloseTogetherDoNotRunIntoEachOther)
{
    // Markers 1 and 0 a second (ten points, 8.4 px) apart, then 7 far off.
    Feed(std::vector<float>(100, 72.0f));
    chart.AddMarker(1);
    Feed(std::vector<float>(110, 72.0f));
    chart.AddMarker(0);
    Feed(std::vector<float>(200, 72.0f));
    chart.AddMarker(7);
    Feed(std::vector<float>(300, 72.0f));
    const int x1 = int(424 - 200 * 0.844), x0 = int(424 - 190 * 0.844), x7 = int(424 - 100 * 0.844);
    for (int x : {x1, x0, x7})
        ASSERT_EQ(At(x, 100) & kYellow, kYellow) << x;
    const COLORREF text = RGB(180, 180, 180);
    auto inks = [&](int top, int left, int right) {
        int n = 0;
        for (int y = top; y < top + 16; ++y) {
            for (int x = left; x < right; ++x)
                n += At(x, y) == text;
        }
        return n;
    };
    // "1" on the first line, "0" on the second; 7 is clear of both, on the first.
    EXPECT_GT(inks(0, x1 - 10, x1), 3);
    EXPECT_EQ(inks(16, x1 - 10, x0 - 11), 0);
    EXPECT_GT(inks(16, x0 - 10, x0), 3);
    EXPECT_EQ(inks(0, x0 - 10 + 3, x0 + 10), 0) << "nothing of the 0 beside the 1";
    EXPECT_GT(inks(0, x7 - 10, x7), 3);
    EXPECT_EQ(inks(16, x7 - 10, x7 + 10), 0);
}

TEST_F(StripChart, DroppedHistoryKeepsTheTraceInPlace)
{
    chart.xStep = 100.0;
    chart.yStep = 200.0;
    std::vector<float> history = Wavy(951);
    Feed(history);
    const Surface before = Shot();
    // The owner drops its 300 oldest points: the same last point, now at
    // index 650.
    std::vector<float> kept(history.begin() + 300, history.end());
    Feed(kept, 300);
    EXPECT_EQ(Shot().Pixels(), before.Pixels());
}

TEST_F(StripChart, AHistoryThatShrankIsDrawnAfresh)
{
    chart.xStep = 100.0;
    chart.yStep = 200.0;
    Feed(Wavy(400));
    // Fewer points than were drawn: the last drawn one is gone.
    Feed(Wavy(100));
    const Surface shrunk = Shot();
    chart.ResetChart(false);
    Repaint(chart);
    EXPECT_EQ(Shot().Pixels(), shrunk.Pixels());
}

TEST_F(StripChart, EveryPropertyChangeDropsTheBackground)
{
    Repaint(chart);
    ASSERT_TRUE(chart.HasBackground());
    auto changes = std::vector<std::function<void()>>{
        [&] { chart.axisColor = RGB(1, 2, 3); },
        [&] { chart.gridColor = RGB(1, 2, 3); },
        [&] { chart.xMin = 1.0; },
        [&] { chart.xMax = 60.0; },
        [&] { chart.yMin = 30.0; },
        [&] { chart.yMax = 130.0; },
        [&] { chart.xStep = 5.0; },
        [&] { chart.yStep = 10.0; },
        [&] { chart.hGrid = false; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        EXPECT_FALSE(chart.HasBackground()) << "change " << i;
        Repaint(chart);
        EXPECT_TRUE(chart.HasBackground());
    }
    // The data is not a property.
    Feed(std::vector<float>(5, 70.0f));
    EXPECT_TRUE(chart.HasBackground());
}

TEST_F(StripChart, LevelTicksInsteadOfLinesWithoutTheGrid)
{
    chart.hGrid = false;
    Repaint(chart);
    const COLORREF tick = RGB(200, 200, 200);
    for (int y : {159, 128, 96, 65, 34}) {
        EXPECT_EQ(CountInRow(y, 2, 10, tick), 8) << "row " << y;
        EXPECT_EQ(CountInRow(y, 10, 424, tick), 0) << "row " << y;
    }
}

TEST_F(StripChart, Golden)
{
    std::vector<float> history;
    for (int i = 0; i < 420; ++i)
        history.push_back(55.0f + 25.0f * float(std::sin(i / 23.0)) + float((i * 37) % 11));
    chart.SetData(history.data(), 100, 0, 0.1);
    chart.AddMarker(1);
    chart.SetData(history.data(), 250, 0, 0.1);
    chart.AddMarker(0);  // the button pictured 10
    chart.SetData(history.data(), 380, 0, 0.1);
    chart.AddMarker(7);
    Feed(history);
    EXPECT_TRUE(MatchesGolden(Shot(), "strip_chart"));
}

TEST(StripMarkers, ShiftingFollowsThePointsAndDropsTheOldest)
{
    CStripChart chart;  // no window needed
    std::vector<float> history(451, 60.0f);
    chart.SetData(history.data(), 299, 0, 0.1);
    chart.AddMarker(1);  // at 299
    chart.SetData(history.data(), 300, 0, 0.1);
    chart.AddMarker(2);  // at 300
    chart.SetData(history.data(), 450, 0, 0.1);
    chart.AddMarker(3);  // at 450
    chart.ShiftMarkers(300);
    std::vector<std::pair<int, int>> left;
    for (const StripMarker& m : chart.Markers())
        left.push_back({m.code, m.position});
    const std::vector<std::pair<int, int>> expected = {{3, 150}, {2, 0}};
    EXPECT_EQ(left, expected);
    chart.ResetChart(true);
    EXPECT_TRUE(chart.Markers().empty());
    EXPECT_EQ(chart.Count(), 0.0);
}

TEST(StripMarkers, AMarkerTakesTheIndexOfTheNextPoint)
{
    CStripChart chart;
    chart.AddMarker(4);
    std::vector<float> history(120, 60.0f);
    chart.SetData(history.data(), 120, 0, 0.1);
    chart.AddMarker(9);
    EXPECT_EQ(chart.Markers().front().code, 9);
    EXPECT_EQ(chart.Markers().front().position, 120);
    EXPECT_EQ(std::next(chart.Markers().begin())->position, 0);
}

}  // namespace
