// The figures made from stored intervals: energy means, extremes of the
// right fields, Ln as the meter's histogram gives it, NaN for nothing.
#include "analysis/IntervalFigures.h"
#include "analysis/Chunk.h"
#include "analysis/ExcludedSpans.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An interval whose every field is a different decoy of `level`, so that a
// figure read from the wrong field shows.
IntervalRecord Interval(float level)
{
    IntervalRecord r{};
    for (LevelGroup* g : {&r.levelA, &r.levelC, &r.levelZ})
        *g = LevelGroup{level + 40, level + 41, level + 42, level + 43, level + 44, level, level + 45};
    r.levelA.F = level + 1;
    r.levelC.eqs = level + 2;
    r.levelZ.eqs = level + 3;
    r.levelC.pks = level + 20;
    r.levelA.pks = level + 30;
    r.levelZ.pks = level + 31;
    for (int k = 0; k < kBandCount; ++k) {
        r.bandEqs[k] = level - static_cast<float>(k);
        r.bandEq[k] = level + 50;
    }
    return r;
}

// 100 intervals at 60 dB, then 20 at 90 dB (10.0 s to 12.0 s), the spans left out.
IntervalFigureValues Figures(const ExcludedSpans& spans)
{
    CIntervalFigures f;
    for (std::int64_t i = 0; i < 120; ++i)
        if (!spans.Excludes(i))
            f.Add(Interval(i < 100 ? 60.0f : 90.0f));
    return f.Read();
}

TEST(IntervalFigures, EnergyMeanOfEveryInterval)
{
    const IntervalFigureValues v = Figures(ExcludedSpans());
    EXPECT_EQ(v.intervals, 120);
    EXPECT_DOUBLE_EQ(v.covered_s, 12.0);
    // (100·10^6 + 20·10^9) / 120 = 1.675·10^8
    EXPECT_DOUBLE_EQ(v.LAeq, 10.0 * std::log10(1.675e8));
    EXPECT_DOUBLE_EQ(v.LCeq, 10.0 * std::log10((100 * std::pow(10.0, 6.2) + 20 * std::pow(10.0, 9.2)) / 120));
    EXPECT_DOUBLE_EQ(v.LZeq, 10.0 * std::log10((100 * std::pow(10.0, 6.3) + 20 * std::pow(10.0, 9.3)) / 120));
    EXPECT_DOUBLE_EQ(v.bandEq[0], v.LAeq);
    EXPECT_DOUBLE_EQ(v.bandEq[8], 10.0 * std::log10((100 * std::pow(10.0, 5.2) + 20 * std::pow(10.0, 8.2)) / 120));
    EXPECT_EQ(v.LAFmax, 91.0f);
    EXPECT_EQ(v.LAFmin, 61.0f);
    EXPECT_EQ(v.LCpeak, 110.0f);
    // The top 10 % (12 values) are 90 dB; half and more are 60 dB.
    EXPECT_NEAR(v.L10, 90.0f, 1e-4f);
    EXPECT_NEAR(v.L50, 60.0f, 1e-4f);
    EXPECT_NEAR(v.L90, 60.0f, 1e-4f);
}

TEST(IntervalFigures, LeavingOutTheLoudIntervalsLeavesTheQuietLevel)
{
    const IntervalFigureValues v = Figures(ExcludedSpans({ExcludedSpan{10.0, 12.0, "passing train"}}));
    EXPECT_EQ(v.intervals, 100);
    EXPECT_DOUBLE_EQ(v.covered_s, 10.0);
    EXPECT_EQ(v.LAeq, 60.0);
    EXPECT_EQ(v.LAFmax, 61.0f);
    EXPECT_EQ(v.LCpeak, 80.0f);
    EXPECT_NEAR(v.L10, 60.0f, 1e-4f);
}

TEST(IntervalFigures, LeavingOutHalfTheLoudIntervals)
{
    // 10.0-11.0 s holds intervals 100..109: (100·10^6 + 10·10^9) / 110
    const IntervalFigureValues v = Figures(ExcludedSpans({ExcludedSpan{10.0, 11.0, "half"}}));
    EXPECT_EQ(v.intervals, 110);
    EXPECT_DOUBLE_EQ(v.LAeq, 10.0 * std::log10(1.01e10 / 110));
    // The span's edges by the intervals' middles: 10.04-11.06 s still holds 100..110.
    const IntervalFigureValues w = Figures(ExcludedSpans({ExcludedSpan{10.04, 11.06, "edges"}}));
    EXPECT_EQ(w.intervals, 109);
    EXPECT_DOUBLE_EQ(w.LAeq, 10.0 * std::log10((1e8 + 9e9) / 109));
}

TEST(IntervalFigures, NothingCountedIsNaN)
{
    CIntervalFigures f;
    for (int pass = 0; pass < 2; ++pass) {
        const IntervalFigureValues v = f.Read();
        EXPECT_EQ(v.intervals, 0);
        EXPECT_EQ(v.covered_s, 0.0);
        for (double x : {v.LAeq, v.LCeq, v.LZeq, v.bandEq[0], v.bandEq[8]})
            EXPECT_TRUE(std::isnan(x));
        for (float x : {v.LAFmax, v.LAFmin, v.LCpeak, v.L10, v.L50, v.L90})
            EXPECT_TRUE(std::isnan(x));
        EXPECT_TRUE(std::isnan(f.Percentile(50)));
        f.Add(Interval(70));
        f.Clear();
    }
}

TEST(IntervalFigures, LnIsTheMetersHistogramOfTheKeptIntervals)
{
    // A spread of levels over 45 to 105 dB, every third interval left out.
    CIntervalFigures f;
    CLevelHistogram meter;
    meter.ResetBase(kHistogramBase);
    unsigned seed = 12345;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const float level = 45.0f + static_cast<float>((seed >> 8) % 6000) / 100.0f;
        if (i % 3 == 0)
            continue;
        f.Add(Interval(level));
        meter.Add(level);
    }
    for (float n : {1.0f, 5.0f, 10.0f, 33.3f, 50.0f, 90.0f, 95.0f, 99.0f})
        EXPECT_EQ(f.Percentile(n), meter.Percentile(n)) << "L" << n;
    const IntervalFigureValues v = f.Read();
    EXPECT_EQ(v.L10, meter.Percentile(10));
    EXPECT_EQ(v.L50, meter.Percentile(50));
    EXPECT_EQ(v.L90, meter.Percentile(90));
    EXPECT_GT(v.L10, v.L50);
    EXPECT_GT(v.L50, v.L90);
}

}  // namespace
