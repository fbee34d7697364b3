#include "charts/CStripChart.h"
#include "display/CMainPage.h"

#include "tests/display/ChartHost.h"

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

TEST_F(StripChart, ScrollingMovesTheOldTraceAndDrawsOnlyTheNewPoints)
{
    // No labels or lines, so the window shows the trace alone.
    chart.xStep = 100.0;
    chart.yStep = 200.0;
    Feed(Wavy(300));
    const Surface before = Shot();
    Feed(Wavy(302));
    const Surface after = Shot();
    ASSERT_TRUE(chart.HasTrace());
    // The point drawn last moves from 423 to 421: the trace scrolls by two.
    int compared = 0;
    for (int y = 0; y < m_size.cy; ++y) {
        for (int x = 2; x <= 420; ++x) {
            ASSERT_EQ(after.At(x, y), before.At(x + 2, y)) << x << ", " << y;
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);

    // Nothing new: the trace stays where it is.
    Repaint(chart);
    EXPECT_EQ(Shot().Pixels(), after.Pixels());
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
