// The extremes within an interval, over its 10 ms blocks: a tone burst
// reads the same LAFmax wherever it falls in the interval, while the Fast
// level at the interval's end depends on how long ago it was.
#include "analysis/LevelAnalyzer.h"
#include "tests/analysis/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr int kBurstSamples = 88;  // 2 ms
constexpr double kAmplitude = 20000.0;

// A Fast level of a steady 4 kHz tone, and the record and maxima of an
// interval of silence with a 2 ms burst of it starting at `at`.
struct Burst {
    IntervalRecord record{};
    IntervalMaxima maxima{};
};

Burst BurstAt(int at)
{
    CLevelAnalyzer an;
    an.SetCalibration(0.0f);
    signals::FeedSilence(an, 50);
    IntervalRecord r{};
    an.FinishInterval(r);
    std::vector<std::int16_t> x(10 * CLevelAnalyzer::kBlockSamples, 0);
    for (int i = 0; i < kBurstSamples; ++i)
        x[static_cast<std::size_t>(at + i)] = static_cast<std::int16_t>(
            std::lround(kAmplitude * std::sin(2.0 * std::numbers::pi * 4000.0 * i / 44100.0)));
    for (int b = 0; b < 10; ++b)
        an.ProcessBlock(x.data() + b * CLevelAnalyzer::kBlockSamples);
    Burst burst;
    an.FinishInterval(burst.record);
    burst.maxima = an.Maxima();
    return burst;
}

TEST(IntervalMaxima, ABurstReadsItsLafmaxWhereverItFalls)
{
    CLevelAnalyzer steady;
    steady.SetCalibration(0.0f);
    signals::Tone tone(4000.0, kAmplitude);
    signals::Feed(steady, tone, 300);
    const double steadyF = steady.FastLevel(CLevelAnalyzer::Path::A);
    const Burst early = BurstAt(100), late = BurstAt(9 * CLevelAnalyzer::kBlockSamples + 200);
    for (const Burst* b : {&early, &late}) {
        // The 2 ms burst response of Fast: 10·log10(1 - e^(-2/125)), -18.0 dB.
        EXPECT_NEAR(b->maxima.LAFmax - steadyF, 10.0 * std::log10(1.0 - std::exp(-2.0 / 125.0)), 0.5);
        EXPECT_GE(b->maxima.LAFmax, b->record.levelA.F);
        EXPECT_LE(b->maxima.LAFmin, b->record.levelA.F);
        EXPECT_GE(b->maxima.LASmax, b->record.levelA.S);
        EXPECT_EQ(b->maxima.LCpeak, b->record.levelC.pks);
        EXPECT_EQ(b->maxima.LZpeak, b->record.levelZ.pks);
    }
    EXPECT_NEAR(early.maxima.LAFmax, late.maxima.LAFmax, 0.05);
    // The level at the interval's end has decayed 85 ms longer after the early one.
    EXPECT_LT(early.record.levelA.F, late.record.levelA.F - 2.5);
}

// LAFmin is the quietest Fast level of the interval's blocks: after a loud
// interval, silence reads its decay down to the interval's end.
TEST(IntervalMaxima, LafminIsTheLowestBlockOfTheInterval)
{
    CLevelAnalyzer an;
    an.SetCalibration(0.0f);
    signals::Tone tone(1000.0, kAmplitude);
    signals::Feed(an, tone, 100);
    IntervalRecord r{};
    an.FinishInterval(r);
    signals::FeedSilence(an, 10);
    an.FinishInterval(r);
    EXPECT_EQ(an.Maxima().LAFmin, r.levelA.F);                               // still falling at the end
    EXPECT_NEAR(an.Maxima().LAFmax - r.levelA.F, 4.34 * 90.0 / 125.0, 0.1);  // 90 ms of Fast decay
}

}  // namespace
