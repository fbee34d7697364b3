/*
 * Checks a bar chart by painting it in a host window and reading pixels back in the chart's own
 * coordinates. The fixture creates the chart as a child of the host and gives it the octave page's
 * settings with a 35 to 125 dB axis. Tests set properties or values, let pending paints run and
 * then look at the screen. Bars, grid, axes, ticks and cursor differ in colour, so an exact match
 * tells which part was drawn at a point. The last two tests follow the cached background through
 * property changes and compare a whole picture.
 */
#include "charts/CBarChart.h"
#include "display/COctaveLeqPage.h"

#include "tests/display/ChartHost.h"

#include <array>
#include <functional>
#include <vector>

namespace {

constexpr CRect kOctaveChart{23, 61, 451, 255};  // client 428 x 194
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kGrid = RGB(255, 153, 71);
constexpr COLORREF kAxis = RGB(255, 40, 40);
constexpr COLORREF kTick = RGB(200, 200, 200);

class BarChart : public ChartHost {
protected:
    // The base call comes first because Place makes the chart a child of the host window created
    // there.
    void SetUp() override
    {
        ChartHost::SetUp();
        Place(chart, kOctaveChart);
        COctaveLeqPage::ApplyChartSettings(chart, 35.0, 125.0);
    }
    // Values lie 11 axis units apart, here 11 x 416 / 98 = 46.69 pixels. Pumping runs the paint
    // before the caller reads any pixel.
    void Show(const std::vector<float>& values)
    {
        chart.SetValues(values.data(), int(values.size()), 11.0);
        PumpPending();
    }
    // The runs of red in row y, as (first, last) columns.
    std::vector<std::pair<int, int>> Bars(int y) const
    {
        std::vector<std::pair<int, int>> runs;
        for (int x = 0; x < m_size.cx; ++x) {
            if (At(x, y) != kRed)
                continue;
            // Any other colour inside a bar, such as the cursor's, ends the run, so that bar is
            // reported twice.
            if (!runs.empty() && runs.back().second == x - 1)
                runs.back().second = x;
            else
                runs.push_back({x, x});
        }
        return runs;
    }

    CBarChart chart;
};

// Bar i is centred at 28 + i x 46.69, cut to a whole column: i = 2 gives 121.39, so 121. The 28 is
// 10 plus the half width, 416 / 22.5 = 18.
constexpr std::array<int, 9> kCentres = {28, 74, 121, 168, 214, 261, 308, 354, 401};

TEST_F(BarChart, NineBarsThirtySixPixelsWideAtTheWorkedCentres)
{
    // No cursor: its yellow column would split one bar and give ten runs instead of nine.
    chart.selectedBand = -1;
    Show(std::vector<float>(9, 80.0f));
    const auto bars = Bars(150);
    ASSERT_EQ(bars.size(), kCentres.size());
    for (std::size_t i = 0; i < bars.size(); ++i) {
        EXPECT_EQ(bars[i].first, kCentres[i] - 18) << "bar " << i;
        EXPECT_EQ(bars[i].second, kCentres[i] + 17) << "bar " << i;
    }
    // An 80 dB bar's top is row 101; its base lies below the window.
    EXPECT_EQ(At(kCentres[0], 101), kRed);
    EXPECT_NE(At(kCentres[0], 100), kRed);
    EXPECT_EQ(At(kCentres[0], 193), kRed);
}

TEST_F(BarChart, LevelLinesAtTheWorkedRows)
{
    PumpPending();
    for (int y : {163, 133, 103, 72, 42}) {
        // More than 100 of the 424 columns is enough, so the line may have gaps; the empty rows on
        // either side hold it to one pixel high.
        EXPECT_GT(CountInRow(y, 2, 426, kGrid), 100) << "row " << y;
        EXPECT_EQ(CountInRow(y - 1, 2, 426, kGrid), 0) << "row " << y - 1;
        EXPECT_EQ(CountInRow(y + 1, 2, 426, kGrid), 0) << "row " << y + 1;
    }
    // Left and bottom axes.
    EXPECT_EQ(At(1, 0), kAxis);
    EXPECT_EQ(At(1, 150), kAxis);
    EXPECT_EQ(At(200, 193), kAxis);
    EXPECT_EQ(At(426, 193), kAxis);
}

TEST_F(BarChart, SixteenShortTicksCountedFromTheRight)
{
    PumpPending();
    std::vector<int> ticks;
    for (int x = 0; x < m_size.cx; ++x) {
        if (At(x, 186) == kTick)
            ticks.push_back(x);
    }
    ASSERT_EQ(ticks.size(), 16u);
    EXPECT_EQ(ticks.front(), 18);
    EXPECT_EQ(ticks[1], 43);
    EXPECT_EQ(ticks[14], 375);
    EXPECT_EQ(ticks.back(), 400);
    // From H - 2 up to, not including, H - 10.
    EXPECT_EQ(At(400, 192), kTick);
    EXPECT_EQ(At(400, 185), kTick);
    EXPECT_NE(At(400, 184), kTick);
}

TEST_F(BarChart, TheCursorFollowsTheSelectedBand)
{
    struct Case {
        int band;
        int x;  // -1: no cursor
    };
    // Band 9 is one past the last of nine bars. Row 20 is clear of the 60 dB bars, whose tops lie
    // near row 141.
    for (Case c : {Case{-1, -1}, Case{0, 28}, Case{7, 354}, Case{8, 401}, Case{9, -1}}) {
        chart.selectedBand = c.band;
        Show(std::vector<float>(9, 60.0f));
        std::vector<int> columns;
        for (int x = 0; x < m_size.cx; ++x) {
            if (At(x, 20) == kYellow)
                columns.push_back(x);
        }
        if (c.x < 0) {
            EXPECT_TRUE(columns.empty()) << "band " << c.band;
        } else {
            EXPECT_EQ(columns, std::vector<int>{c.x}) << "band " << c.band;
            // Through the bar too, from top to bottom.
            EXPECT_EQ(At(c.x, 150), kYellow);
            EXPECT_EQ(At(c.x, 193), kYellow);
        }
    }
}

TEST_F(BarChart, BarsAtAndBeyondTheAxisLimits)
{
    chart.selectedBand = -1;
    Show({35.0f, 200.0f, 110.0f, 20.0f});
    // Four bars: half width (416 / 10) = 41, centres 51, 97, 144, 191.
    // yMin: from two pixels above the bottom down.
    EXPECT_EQ(At(51, 192), kRed);
    EXPECT_NE(At(51, 191), kRed);
    // Above yMax: cut off at the top edge.
    EXPECT_EQ(At(97, 0), kRed);
    // 110 dB: top at 192 - 75 x 2.0222 = 40.33.
    EXPECT_EQ(At(144, 40), kRed);
    EXPECT_NE(At(144, 39), kRed);
    // Below yMin: the rectangle is upside down and fills nothing.
    EXPECT_NE(At(191, 192), kRed);
}

TEST_F(BarChart, ANarrowWindowDrawsOnePixelBars)
{
    CBarChart narrow;
    // Place also moves the origin and size used by At, so the pixels read below belong to this
    // chart.
    Place(narrow, {30, 300, 60, 400});  // 30 wide: 18 / 22.5 rounds to 0
    narrow.yMin = 35.0;
    narrow.yMax = 125.0;
    std::vector<float> values(9, 80.0f);
    narrow.SetValues(values.data(), 9, 1.0);
    PumpPending();
    std::vector<int> columns;
    for (int x = 0; x < m_size.cx; ++x) {
        if (At(x, 80) == kRed)
            columns.push_back(x);
    }
    // Centres at i x 1 x (18 / 98) + 10: 10, 10, 10, 10, 10, 10, 11, 11, 11.
    EXPECT_EQ(columns, (std::vector<int>{10, 11}));
}

TEST_F(BarChart, SetValuesRepaintsAndOnlyPropertiesDropTheBackground)
{
    chart.selectedBand = -1;
    PumpPending();
    ASSERT_TRUE(chart.HasBackground());
    EXPECT_TRUE(Bars(150).empty()) << "bars before any values";
    Show(std::vector<float>(9, 70.0f));
    EXPECT_EQ(Bars(150).size(), 9u);
    EXPECT_TRUE(chart.HasBackground());
    chart.selectedBand = 3;
    EXPECT_TRUE(chart.HasBackground());
    auto changes = std::vector<std::function<void()>>{
        [&] { chart.backColor = RGB(1, 2, 3); },
        [&] { chart.axisColor = RGB(1, 2, 3); },
        [&] { chart.gridColor = RGB(1, 2, 3); },
        [&] { chart.xMin = 0.0; },
        [&] { chart.xMax = 90.0; },
        [&] { chart.yMin = 30.0; },
        [&] { chart.yMax = 130.0; },
        [&] { chart.xStep = 5.0; },
        [&] { chart.yStep = 10.0; },
        [&] { chart.vGrid = true; },
        [&] { chart.hGrid = false; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        EXPECT_FALSE(chart.HasBackground()) << "change " << i;
        // Without this repaint the background would still be missing at the next change, whose
        // check would then pass whatever the setter did.
        Repaint(chart);
        EXPECT_TRUE(chart.HasBackground());
    }
}

TEST_F(BarChart, Golden)
{
    // No band is chosen here, so the picture depends on the chart's initial selectedBand as well.
    Show({52.5f, 61.0f, 66.2f, 71.8f, 80.0f, 77.4f, 69.9f, 58.3f, 44.1f});
    EXPECT_TRUE(MatchesGolden(Shot(), "bar_chart"));
}

}  // namespace
