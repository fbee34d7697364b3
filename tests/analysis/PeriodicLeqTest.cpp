// Periods aligned to the clock over a synthetic day, against a plain sum
// over the same intervals; an excluded span inside a period; the lengths
// a user may type.
#include "analysis/PeriodicLeq.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An interval is a tenth of a second, so 86400 s make 864000 of them; indices here are seconds
// times ten.
constexpr std::int64_t kDay = 864000;  // intervals
constexpr double kStartClock = 36450;  // 10:07:30

// 60 dB over 450-1350 s but 90 dB over 1000-1100 s; elsewhere a slow swell.
float LevelOf(std::int64_t i)
{
    // The bounds are interval indices: 4500 is 450 s, which is 10:15 for a run started at
    // kStartClock, so the steady stretch fills exactly one quarter hour.
    if (i >= 4500 && i < 13500)
        return i >= 10000 && i < 11000 ? 90.0f : 60.0f;
    // Rises from 50 to 79.99 dB over 300 s and starts again, so that periods cut at the wrong
    // place give different figures.
    return 50.0f + static_cast<float>(i % 3000) / 100.0f;
}

IntervalRecord Interval(std::int64_t i)
{
    IntervalRecord r{};
    r.levelA.eqs = LevelOf(i);
    // The fast level is 0.5 dB above the Leq, so a maximum taken from the wrong field shows.
    r.levelA.F = LevelOf(i) + 0.5f;
    r.levelC.pks = LevelOf(i) + 10;
    return r;
}

std::vector<PeriodFigures> Day(double period_s, std::optional<double> clock, const ExcludedSpans& spans)
{
    CPeriodicLeq periods(period_s, clock, spans);
    for (std::int64_t i = 0; i < kDay; ++i)
        periods.Add(Interval(i));
    // Finish also closes the period still running, which is how a last period shorter than the
    // rest gets into the list.
    return periods.Finish();
}

// The plain figures of intervals [first, last) not left out.
struct Plain {
    std::int64_t counted = 0;
    double LAeq = NAN;
    float LAFmax = NAN;
};

// Both the range and the spans in out are half-open and in interval indices, unlike ExcludedSpan,
// which is in seconds.
Plain PlainOf(std::int64_t first, std::int64_t last, const std::vector<std::pair<std::int64_t, std::int64_t>>& out)
{
    Plain p;
    double energy = 0;
    for (std::int64_t i = first; i < last; ++i) {
        bool skip = false;
        for (auto [a, b] : out)
            skip = skip || (i >= a && i < b);
        if (skip)
            continue;
        ++p.counted;
        // Levels are averaged as energy, not as dB: one interval at 90 dB weighs as much as a
        // thousand at 60.
        energy += std::pow(10.0, LevelOf(i) / 10.0);
        // The first counted interval sets the maximum outright, because std::max with NaN as its
        // first argument would return NaN for good.
        p.LAFmax = p.counted == 1 ? LevelOf(i) + 0.5f : std::max(p.LAFmax, LevelOf(i) + 0.5f);
    }
    if (p.counted > 0)
        p.LAeq = 10 * std::log10(energy / static_cast<double>(p.counted));
    return p;
}

void ExpectPeriods(const std::vector<PeriodFigures>& got, const std::vector<double>& edges,
                   const std::vector<std::pair<std::int64_t, std::int64_t>>& out)
{
    // Each period lies between two neighbouring edges, so n periods need n + 1 edges. A mismatch
    // stops here, before the loop reads past the end of edges.
    ASSERT_EQ(got.size() + 1, edges.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
        // Rounded rather than cut off, so that an edge whose product falls just short of a whole
        // number does not lose an interval.
        const auto first = static_cast<std::int64_t>(std::llround(edges[k] * 10));
        const auto last = static_cast<std::int64_t>(std::llround(edges[k + 1] * 10));
        const Plain p = PlainOf(first, last, out);
        EXPECT_EQ(got[k].start_s, edges[k]) << "period " << k;
        EXPECT_EQ(got[k].end_s, edges[k + 1]) << "period " << k;
        EXPECT_EQ(got[k].figures.intervals, p.counted) << "period " << k;
        EXPECT_DOUBLE_EQ(got[k].figures.covered_s, static_cast<double>(p.counted) / 10) << "period " << k;
        EXPECT_NEAR(got[k].figures.LAeq, p.LAeq, 1e-9) << "period " << k;
        EXPECT_EQ(got[k].figures.LAFmax, p.LAFmax) << "period " << k;
    }
}

TEST(PeriodicLeq, QuarterHoursOfADayStartedAt100730)
{
    // Boundaries at 10:15, 10:30 ... are 450 s + 900 s·k from the start;
    // the day ends 10:07:30 next day, 450 s into its last period.
    std::vector<double> edges{0};
    for (double t = 450; t < 86400; t += 900)
        edges.push_back(t);
    edges.push_back(86400);
    // 96 boundaries from 450 to 85950 s plus the two ends of the run, so 97 periods, of which the
    // first and last are 450 s long.
    ASSERT_EQ(edges.size(), 98u);
    ExpectPeriods(Day(900, kStartClock, ExcludedSpans()), edges, {});
}

TEST(PeriodicLeq, HoursOfADayStartedAt100730)
{
    // 11:00 is 3150 s from the start; the last hour is cut at 86400 s.
    std::vector<double> edges{0};
    for (double t = 3150; t < 86400; t += 3600)
        edges.push_back(t);
    edges.push_back(86400);
    ASSERT_EQ(edges.size(), 26u);
    const auto got = Day(3600, kStartClock, ExcludedSpans());
    ExpectPeriods(got, edges, {});
    EXPECT_EQ(got.front().end_s, 3150);
    // The last full hour mark is 3150 + 23·3600 = 85950 s.
    EXPECT_EQ(got.back().start_s, 85950);
}

TEST(PeriodicLeq, WithoutAClockThePeriodsStartAtTheStart)
{
    std::vector<double> edges;
    // The loop includes 86400, so the closing edge needs no push of its own: 96 whole periods.
    for (double t = 0; t <= 86400; t += 900)
        edges.push_back(t);
    ExpectPeriods(Day(900, std::nullopt, ExcludedSpans()), edges, {});
}

TEST(PeriodicLeq, AnExcludedSpanInsideAPeriod)
{
    // The second quarter hour (450-1350 s) is 60 dB with 90 dB over 1000-1100 s.
    const auto all = Day(900, kStartClock, ExcludedSpans());
    ASSERT_GT(all.size(), 2u);
    EXPECT_EQ(all[1].start_s, 450);
    EXPECT_EQ(all[1].end_s, 1350);
    EXPECT_DOUBLE_EQ(all[1].figures.covered_s, 900);
    // (8000·10^6 + 1000·10^9) / 9000
    EXPECT_NEAR(all[1].figures.LAeq, 10 * std::log10(1.008e12 / 9000), 1e-9);

    const auto kept = Day(900, kStartClock, ExcludedSpans({ExcludedSpan{1000, 1100, "lorry idling"}}));
    EXPECT_DOUBLE_EQ(kept[1].figures.covered_s, 800);
    EXPECT_EQ(kept[1].figures.intervals, 8000);
    // With the 90 dB stretch gone, every counted interval is 60 dB and so is the mean; the full
    // period above reads about 80.5 dB.
    EXPECT_EQ(kept[1].figures.LAeq, 60.0);
    // A 90.5 here would mean that the excluded intervals still reached the maximum.
    EXPECT_EQ(kept[1].figures.LAFmax, 60.5f);
    std::vector<double> edges{0};
    for (double t = 450; t < 86400; t += 900)
        edges.push_back(t);
    edges.push_back(86400);
    // The edges are those of the run without exclusions: leaving time out shortens what is covered
    // but moves no boundary. Outside the second period the figures must stay as they were.
    ExpectPeriods(kept, edges, {{10000, 11000}});
}

TEST(PeriodicLeq, APeriodLeftOutWholeIsListedWithNothingCounted)
{
    CPeriodicLeq periods(60, std::nullopt, ExcludedSpans({ExcludedSpan{60, 120, "all of it"}}));
    // 1500 intervals are 150 s: one whole minute, one left out, and half a minute that ends with
    // the run.
    for (std::int64_t i = 0; i < 1500; ++i)
        periods.Add(Interval(i));
    const auto got = periods.Finish();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].figures.covered_s, 0.0);
    EXPECT_TRUE(std::isnan(got[1].figures.LAeq));
    EXPECT_EQ(got[2].start_s, 120);
    EXPECT_EQ(got[2].end_s, 150);
    EXPECT_DOUBLE_EQ(got[2].figures.covered_s, 30);
    // Without a single interval there is no period to list, not even an empty one.
    EXPECT_TRUE(CPeriodicLeq(60, 0.0, ExcludedSpans()).Finish().empty());
}

TEST(PeriodicLeq, AClockOnABoundaryStartsAWholePeriod)
{
    // 36000 s is 10:00, a multiple of 900, so no empty period may come before the first.
    CPeriodicLeq periods(900, 36000.0, ExcludedSpans());
    // One interval more than the 9000 of a quarter hour is enough to open a second period, 0.1 s
    // long.
    for (std::int64_t i = 0; i < 9001; ++i)
        periods.Add(Interval(i));
    const auto got = periods.Finish();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].start_s, 0);
    EXPECT_EQ(got[0].end_s, 900);
    EXPECT_EQ(got[1].start_s, 900);
    EXPECT_DOUBLE_EQ(got[1].end_s, 900.1);
}

struct LengthCase {
    const char* text;
    double seconds;  // 0: refused
};

class Lengths : public ::testing::TestWithParam<LengthCase> {};

TEST_P(Lengths, ParseOrSayWhy)
{
    const LengthCase& c = GetParam();
    std::string error;
    const auto got = CPeriodicLeq::ParseLength(c.text, error);
    if (c.seconds > 0) {
        ASSERT_TRUE(got.has_value()) << c.text << ": " << error;
        EXPECT_EQ(*got, c.seconds) << c.text;
        // Success must leave the message empty, so a caller's error text is set in the refused
        // cases alone.
        EXPECT_EQ(error, "");
    } else {
        EXPECT_FALSE(got.has_value()) << c.text;
        EXPECT_NE(error, "") << c.text;
    }
}

// A bare number is in seconds, and fractions are allowed: 2.5m is 150 s. One interval, 0.1 s, is
// accepted and 0.05 s is not. Spaces, exponents, a second point and a unit without a number are
// refused, as is a length as huge as the last. The cases go by number, since gtest allows no
// spaces, points or signs in test names.
INSTANTIATE_TEST_SUITE_P(Cases, Lengths,
                         ::testing::Values(LengthCase{"15m", 900}, LengthCase{"1h", 3600}, LengthCase{"90s", 90},
                                           LengthCase{"2.5m", 150}, LengthCase{"900", 900}, LengthCase{"0.1s", 0.1},
                                           LengthCase{"1m", 60}, LengthCase{"5m", 300}, LengthCase{"0", 0},
                                           LengthCase{"-5m", 0}, LengthCase{"0.05s", 0}, LengthCase{"15x", 0},
                                           LengthCase{"", 0}, LengthCase{"m", 0}, LengthCase{"1.5.m", 0},
                                           LengthCase{" 15m", 0}, LengthCase{"15 m", 0}, LengthCase{"1e3", 0},
                                           LengthCase{"99999999999h", 0}));

}  // namespace
