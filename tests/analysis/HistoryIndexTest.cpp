// The history of a day read at three zooms, against a plain reduction of
// the same intervals; the cursor; the spectrum; the memory of a week.
#include "analysis/HistoryIndex.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Ten intervals a second: 86400 s × 10.
constexpr std::int64_t kDay = 864000;

// Levels that wander, with a one-interval spike now and then that a
// zoomed-out column must still show.
float FastOf(std::int64_t i)
{
    // Steps of 0.01 dB from 0 to 19.99. Plain values thus stay below 70 dB and spikes lie at 110
    // dB or above, so a column maximum of 110 or more means a spike.
    const auto wander = static_cast<float>((i * 7919) % 2000) / 100.0f;
    return (i % 4999 == 17 ? 110.0f : 50.0f) + wander;
}
float LeqOf(std::int64_t i) { return 45.0f + static_cast<float>((i * 104729) % 3000) / 100.0f; }
float BandOf(std::int64_t i, int k)
{
    return 30.0f + static_cast<float>(k) + static_cast<float>((i * 31 + k * 7) % 400) / 10.0f;
}

IntervalRecord Interval(std::int64_t i)
{
    IntervalRecord r{};
    r.levelA.F = FastOf(i);
    r.levelA.eqs = LeqOf(i);
    r.levelA.S = 200;  // never read
    for (int k = 0; k < kBandCount; ++k)
        r.bandEqs[k] = BandOf(i, k);
    return r;
}

// The day's intervals are added once and shared through a static pointer, as gtest builds a new
// fixture object for each test. The tests must only read the history: an Add or Clear in one would
// change what the next one sees.
class DayHistory : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        history = new CHistoryIndex;
        for (std::int64_t i = 0; i < kDay; ++i)
            history->Add(Interval(i));
    }
    static void TearDownTestSuite()
    {
        delete history;
        history = nullptr;
    }

    // Columns of `per` intervals each from interval `first`, reduced plainly.
    static void ExpectColumns(const std::vector<HistoryColumn>& got, std::int64_t first, std::int64_t per)
    {
        // An empty `got` would pass unchecked, so the callers assert the size first.
        for (std::size_t j = 0; j < got.size(); ++j) {
            const std::int64_t a = first + static_cast<std::int64_t>(j) * per;
            float lo = FastOf(a), hi = FastOf(a), leqMax = LeqOf(a);
            double energy = 0;
            for (std::int64_t i = a; i < a + per; ++i) {
                lo = std::min(lo, FastOf(i));
                hi = std::max(hi, FastOf(i));
                leqMax = std::max(leqMax, LeqOf(i));
                energy += std::pow(10.0, LeqOf(i) / 10.0);
            }
            const HistoryColumn& c = got[j];
            // A wrong count ends this helper at once, since the figures below would then compare
            // different sets of intervals; the calling test goes on.
            ASSERT_EQ(c.intervals, per) << "column " << j;
            EXPECT_DOUBLE_EQ(c.from_s, static_cast<double>(a) / 10) << "column " << j;
            EXPECT_DOUBLE_EQ(c.to_s, static_cast<double>(a + per) / 10) << "column " << j;
            // Extremes are picked from the input, so they must match exactly. The mean adds up
            // energies, where order and rounding may differ, and gets a few float steps of room.
            EXPECT_EQ(c.LAFmin, lo) << "column " << j;
            EXPECT_EQ(c.LAFmax, hi) << "column " << j;
            EXPECT_EQ(c.LAeqMax, leqMax) << "column " << j;
            EXPECT_FLOAT_EQ(c.LAeq, static_cast<float>(10 * std::log10(energy / static_cast<double>(per))))
                << "column " << j;
        }
    }

    static CHistoryIndex* history;
};

CHistoryIndex* DayHistory::history = nullptr;

TEST_F(DayHistory, TheWholeDayInAThousandColumns)
{
    EXPECT_EQ(history->Intervals(), kDay);
    EXPECT_DOUBLE_EQ(history->Seconds(), 86400);
    const auto got = history->Columns(0, 86400, 1000);
    ASSERT_EQ(got.size(), 1000u);
    ExpectColumns(got, 0, 864);
    // Every spike shows at this zoom.
    int spikes = 0;
    // Spikes are 4999 intervals apart and a column holds 864, so no two share a column: the day's
    // 173 spikes mark 173 columns.
    for (const HistoryColumn& c : got)
        spikes += c.LAFmax >= 110 ? 1 : 0;
    EXPECT_GT(spikes, 100);
}

TEST_F(DayHistory, OneHourInSixHundredColumns)
{
    const auto got = history->Columns(36000, 39600, 600);
    ASSERT_EQ(got.size(), 600u);
    ExpectColumns(got, 360000, 60);
}

TEST_F(DayHistory, TenSecondsInAHundredColumns)
{
    const auto got = history->Columns(5000, 5010, 100);
    ASSERT_EQ(got.size(), 100u);
    ExpectColumns(got, 50000, 1);
}

TEST_F(DayHistory, ColumnsThatDoNotFallOnIntervalsShareThemOut)
{
    // 7 columns over 0.05-10.05 s hold the intervals starting 0.1 to 10.0 s, each once.
    const auto got = history->Columns(0.05, 10.05, 7);
    ASSERT_EQ(got.size(), 7u);
    // A column is 10/7 s wide, about 14.3 intervals, so the counts differ between columns and
    // their sum is checked instead. Equal neighbouring edges show that no time is lost between two
    // columns.
    std::int64_t total = 0;
    for (std::size_t j = 0; j < got.size(); ++j) {
        total += got[j].intervals;
        if (j > 0) {
            EXPECT_EQ(got[j].from_s, got[j - 1].to_s);
        }
    }
    EXPECT_EQ(total, 100);
    EXPECT_EQ(got.front().from_s, 0.05);
    EXPECT_EQ(got.back().to_s, 10.05);
}

TEST_F(DayHistory, ColumnsPastTheEndAreEmpty)
{
    // Columns of 100 s, or 1000 intervals: four of them reach the day's end at 86400 s. The other
    // six are still returned, with a count of 0 and NaN levels.
    const auto got = history->Columns(86000, 87000, 10);
    ASSERT_EQ(got.size(), 10u);
    ExpectColumns({got.begin(), got.begin() + 4}, 860000, 1000);
    for (std::size_t j = 4; j < got.size(); ++j) {
        EXPECT_EQ(got[j].intervals, 0);
        EXPECT_TRUE(std::isnan(got[j].LAFmax));
        EXPECT_TRUE(std::isnan(got[j].LAeq));
    }
    // An empty range or a request for zero columns gives no columns at all, rather than empty
    // ones.
    EXPECT_TRUE(history->Columns(10, 10, 5).empty());
    EXPECT_TRUE(history->Columns(0, 10, 0).empty());
}

// The interval is t × 10 rounded down: 12.34 s reads interval 123, and 0.1 s already belongs to
// interval 1. The day's end, 86400 s, lies in no interval, so At must return false there as it
// does before 0.
TEST_F(DayHistory, TheCursorReadsTheIntervalUnderIt)
{
    struct Case {
        double t;
        std::int64_t interval;  // -1: nothing there
    };
    for (const Case c : {Case{0, 0}, Case{0.05, 0}, Case{0.1, 1}, Case{12.34, 123}, Case{86399.95, kDay - 1},
                         Case{86400, -1}, Case{-0.01, -1}}) {
        float laf = -1, leq = -1;
        const bool found = history->At(c.t, laf, leq);
        EXPECT_EQ(found, c.interval >= 0) << c.t;
        if (c.interval >= 0) {
            EXPECT_EQ(laf, FastOf(c.interval)) << c.t;
            EXPECT_EQ(leq, LeqOf(c.interval)) << c.t;
        }
    }
}

TEST_F(DayHistory, SpectrumIsTheEnergyMeanOfTheBandsOverWholeSeconds)
{
    // 100.5-199.2 s touches the seconds 100 to 199: intervals 1000..1999.
    // 640-1920 s spans whole blocks of seconds; 86399.9-86400 the last second.
    struct Case {
        // from and to are seconds; first and last are intervals, last not included. Spectrum
        // widens the range to whole seconds, so 86399.9-86400 reads ten intervals, not one.
        double from, to;
        std::int64_t first, last;
    };
    for (const Case c : {Case{100.5, 199.2, 1000, 2000}, Case{100, 200, 1000, 2000}, Case{640, 1920, 6400, 19200},
                         Case{3, 86400, 30, kDay}, Case{86399.9, 86400, kDay - 10, kDay}}) {
        const auto got = history->Spectrum(c.from, c.to);
        for (int k = 0; k < kBandCount; ++k) {
            double energy = 0;
            for (std::int64_t i = c.first; i < c.last; ++i)
                energy += std::pow(10.0, BandOf(i, k) / 10.0);
            EXPECT_NEAR(got[static_cast<std::size_t>(k)],
                        10 * std::log10(energy / static_cast<double>(c.last - c.first)), 1e-5)
                << c.from << "-" << c.to << " band " << k;
        }
    }
    EXPECT_TRUE(std::isnan(history->Spectrum(86400, 86500)[0]));
    EXPECT_TRUE(std::isnan(history->Spectrum(50, 50)[0]));
}

// 25 intervals make two full seconds and half of a third. The mean must divide by the 25 heard,
// not by the 30 that three seconds would hold, and Clear must drop the unfinished second along
// with the others.
TEST(HistoryIndex, TheSecondUnderWayCountsInTheSpectrum)
{
    CHistoryIndex h;
    for (std::int64_t i = 0; i < 25; ++i)
        h.Add(Interval(i));
    const auto got = h.Spectrum(0, 3);
    double energy = 0;
    for (std::int64_t i = 0; i < 25; ++i)
        energy += std::pow(10.0, BandOf(i, 4) / 10.0);
    EXPECT_NEAR(got[4], 10 * std::log10(energy / 25), 1e-5);
    h.Clear();
    EXPECT_EQ(h.Intervals(), 0);
    EXPECT_TRUE(std::isnan(h.Spectrum(0, 3)[4]));
    float laf = 0, leq = 0;
    EXPECT_FALSE(h.At(0, laf, leq));
}

TEST(HistoryIndex, AWeekFitsInLessThanFourteenBytesAnInterval)
{
    // 6048000 intervals at 14 bytes come to about 84.7 MB, which is under the 100 MB limit as
    // well.
    constexpr std::int64_t kWeek = 7 * kDay;
    CHistoryIndex h;
    IntervalRecord r = Interval(0);
    for (std::int64_t i = 0; i < kWeek; ++i) {
        // F runs through 0 to 99 and a column holds 6048 intervals, so the last column contains
        // the whole cycle: minimum 0, maximum 99.
        r.levelA.F = static_cast<float>(i % 100);
        h.Add(r);
    }
    EXPECT_LT(h.Bytes(), static_cast<std::size_t>(kWeek) * 14);
    EXPECT_LT(h.Bytes(), 100u * 1000 * 1000);
    const auto week = h.Columns(0, 7 * 86400.0, 1000);
    ASSERT_EQ(week.size(), 1000u);
    EXPECT_EQ(week[999].intervals, kWeek / 1000);
    EXPECT_EQ(week[999].LAFmin, 0);
    EXPECT_EQ(week[999].LAFmax, 99);
}

}  // namespace
