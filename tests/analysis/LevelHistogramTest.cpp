/*
 * Feeds levels to CLevelHistogram and checks which bin counts each one and what level Percentile
 * reads back. Bins are 0.1 dB wide and numbered from a base that ResetBase sets, so the fixture
 * puts the base at 35 dB before a test adds anything. Percentile(n) counts from the loudest value
 * down, so a small n gives a high level. Two tests take the program's own bases, kHistogramBase
 * and HistogramBaseFor, instead, and the second of them gets its levels from a CLevelAnalyzer
 * rather than from typed numbers.
 */
#include "analysis/LevelHistogram.h"
#include "analysis/Chunk.h"
#include "analysis/LevelAnalyzer.h"
#include "tests/analysis/Signals.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class Histogram : public ::testing::Test {
protected:
    void SetUp() override { h.ResetBase(35.0f); }
    CLevelHistogram h;
};

struct AddCase {
    float level;
    int bin;  // -1: not counted
};

// gtest finds this by argument type and prints the level in a failure instead of the struct's raw
// bytes.
void PrintTo(const AddCase& c, std::ostream* os) { *os << NumberName(c.level, "dB"); }

class HistogramAdd : public Histogram, public ::testing::WithParamInterface<AddCase> {};

TEST_P(HistogramAdd, LandsInItsBinOrIsNotCounted)
{
    const AddCase& c = GetParam();
    h.Add(c.level);
    if (c.bin < 0) {
        EXPECT_EQ(h.Total(), 0);
        // An uncounted level must leave the bins as well as the total alone, or the percentile
        // ranks would no longer agree with Total().
        for (int k = 0; k < CLevelHistogram::kBins; ++k)
            ASSERT_EQ(h.Bin(k), 0);
    } else {
        EXPECT_EQ(h.Total(), 1);
        EXPECT_EQ(h.Bin(c.bin), 1) << c.level << " dB";
    }
}

// Levels go to the nearest bin: 60.04 is 250.4 tenths above the base and lands in 250, 60.06 is
// 250.6 and lands in 251. At the low end 34.9 still counts in bin 0, while 34.8 is dropped. At the
// high end nothing is dropped: 250 dB would be bin 2150 and is held in the top bin, 1499, as is
// +infinity. NaN is not counted.
INSTANTIATE_TEST_SUITE_P(LevelHistogram, HistogramAdd,
                         ::testing::Values(AddCase{60.04f, 250}, AddCase{60.06f, 251}, AddCase{34.9f, 0},
                                           AddCase{34.8f, -1}, AddCase{35.0f, 0}, AddCase{150.0f, 1150},
                                           AddCase{134.9f, 999}, AddCase{134.8f, 998}, AddCase{184.9f, 1499},
                                           AddCase{184.8f, 1498}, AddCase{250.0f, 1499}, AddCase{-200.0f, -1},
                                           AddCase{std::numeric_limits<float>::infinity(), 1499},
                                           AddCase{-std::numeric_limits<float>::infinity(), -1},
                                           AddCase{std::numeric_limits<float>::quiet_NaN(), -1}),
                         [](const auto& info) { return NumberName(info.param.level, "dB"); });

TEST_F(Histogram, WithNoValueOrOneEveryPercentileIsTheBase)
{
    for (float n : {0.0f, 10.0f, 50.0f, 90.0f, 99.0f, 100.0f})
        EXPECT_EQ(h.Percentile(n), 35.0f);
    // One value is still too few for a percentile; the second, added below, is what makes
    // Percentile(50) leave the base and read 80.
    h.Add(80.0f);
    for (float n : {0.0f, 10.0f, 50.0f, 90.0f, 99.0f, 100.0f})
        EXPECT_EQ(h.Percentile(n), 35.0f);
    h.Add(80.0f);
    EXPECT_NEAR(h.Percentile(50.0f), 80.0f, 1e-4f);
}

struct PercentileCase {
    float n;
    float level;
};

void PrintTo(const PercentileCase& c, std::ostream* os) { *os << "L" << c.n; }

class HistogramPercentile : public Histogram, public ::testing::WithParamInterface<PercentileCase> {};

// One value per bin from 40.0 to 49.9 dB.
TEST_P(HistogramPercentile, ReturnsTheBinOfTheCPlusFirstHighestValue)
{
    for (int i = 0; i < 100; ++i)
        h.Add(40.0f + 0.1f * static_cast<float>(i));
    ASSERT_EQ(h.Total(), 100);
    // The percentile cases rely on exactly one value in each of bins 50 to 149. The sums above are
    // inexact floats, so a bin that took two values and left its neighbour empty has to stop the
    // test here.
    for (int k = 50; k < 150; ++k)
        ASSERT_EQ(h.Bin(k), 1) << k;
    EXPECT_NEAR(h.Percentile(GetParam().n), GetParam().level, 1e-4f) << "n = " << GetParam().n;
}

// With 100 values, n = 10 skips the ten highest, 49.9 down to 49.0, and reads the eleventh, 48.9.
// n = 99 reads the hundredth, 40.0. n = 100 would need a 101st value and stays at the lowest, as
// does 250; -5 reads the highest, like 0.
INSTANTIATE_TEST_SUITE_P(LevelHistogram, HistogramPercentile,
                         ::testing::Values(PercentileCase{10.0f, 48.9f}, PercentileCase{99.0f, 40.0f},
                                           PercentileCase{0.0f, 49.9f}, PercentileCase{50.0f, 44.9f},
                                           PercentileCase{100.0f, 40.0f}, PercentileCase{250.0f, 40.0f},
                                           PercentileCase{-5.0f, 49.9f}),
                         [](const auto& info) { return "L" + NumberName(info.param.n); });

// The meter's histogram spans its four display ranges, 5 to 155 dB: a
// quiet room at 25 dB with a few louder moments reads its own L50 and L90,
// and a 143 dB run reads 143 dB.
struct RangeCase {
    float level;   // most of the run
    float louder;  // a tenth of it
    float L50, L90, L5;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << NumberName(c.level, "dB"); }

class MeterHistogram : public ::testing::TestWithParam<RangeCase> {};

TEST_P(MeterHistogram, EveryDisplayRangeReadsItsOwnLevels)
{
    const RangeCase& c = GetParam();
    CLevelHistogram h;
    h.ResetBase(kHistogramBase);
    // Ten of the hundred values, i = 3, 13 ... 93, take the second level.
    for (int i = 0; i < 100; ++i)
        h.Add(i % 10 == 3 ? c.louder : c.level);
    EXPECT_EQ(h.Total(), 100);
    EXPECT_NEAR(h.Percentile(50.0f), c.L50, 1e-3f);
    EXPECT_NEAR(h.Percentile(90.0f), c.L90, 1e-3f);
    EXPECT_NEAR(h.Percentile(5.0f), c.L5, 1e-3f);
}

// In the last two cases the "louder" tenth is the quieter one. Ninety values of 154.9 then rank
// first, so L90, the 91st highest, reads 120 while L5 and L50 read 154.9.
INSTANTIATE_TEST_SUITE_P(LevelHistogram, MeterHistogram,
                         ::testing::Values(RangeCase{25.0f, 60.0f, 25.0f, 25.0f, 60.0f},
                                           RangeCase{5.0f, 30.0f, 5.0f, 5.0f, 30.0f},
                                           RangeCase{143.0f, 150.0f, 143.0f, 143.0f, 150.0f},
                                           RangeCase{154.9f, 120.0f, 154.9f, 120.0f, 154.9f},
                                           RangeCase{70.0f, 20.0f, 70.0f, 20.0f, 70.0f}),
                         [](const auto& info) { return NumberName(info.param.level, "dB"); });

// tvk7-analyze's histogram covers every A-weighted interval Leq at its
// calibration, from digital silence to a full-scale square wave.
TEST(LevelHistogram, CalibrationsHistogramHoldsSilenceAndFullScale)
{
    for (float cal : {-20.0f, 0.0f, 42.8f, 100.0f}) {
        CLevelAnalyzer an;
        an.SetCalibration(cal);
        CLevelHistogram h;
        h.ResetBase(HistogramBaseFor(cal));
        signals::Block full(CLevelAnalyzer::kBlockSamples);
        // Eleven samples at each extreme make a cycle of 22 samples.
        for (std::size_t n = 0; n < full.size(); ++n)
            full[n] = (n / 11) % 2 ? 32767 : -32768;  // about 2 kHz, where A weighting is highest
        IntervalRecord quiet{}, loud{};
        signals::FeedSilence(an, 10);
        an.FinishInterval(quiet);
        for (int i = 0; i < 10; ++i)
            an.ProcessBlock(full.data());
        an.FinishInterval(loud);
        // Makes sure the loud interval really is near the top of the range, as the check on the
        // top bin would otherwise prove little.
        ASSERT_GT(loud.levelA.eqs, 90.0f + cal);
        for (int i = 0; i < 5; ++i) {
            h.Add(quiet.levelA.eqs);
            h.Add(loud.levelA.eqs);
        }
        // All ten counted means that silence did not fall below the base.
        EXPECT_EQ(h.Total(), 10) << "cal " << cal;
        // With five quiet and five loud values, L90 is the tenth highest and L10 the second.
        // Rounding to a bin moves a level by up to 0.05 dB; the rest of the tolerance is for float
        // error.
        EXPECT_NEAR(h.Percentile(90.0f), quiet.levelA.eqs, 0.051f) << "cal " << cal;
        EXPECT_NEAR(h.Percentile(10.0f), loud.levelA.eqs, 0.051f) << "cal " << cal;
        EXPECT_EQ(h.Bin(CLevelHistogram::kBins - 1), 0) << "cal " << cal << ": nothing piles into the top bin";
    }
}

TEST_F(Histogram, ClearKeepsTheBaseAndResetBaseMovesIt)
{
    h.Add(50.0f);
    h.Add(60.0f);
    h.Clear();
    EXPECT_EQ(h.Total(), 0);
    // Bin 150 held the 50 dB value, 15 dB above the base, before Clear.
    EXPECT_EQ(h.Bin(150), 0);
    EXPECT_EQ(h.Base(), 35.0f);
    h.ResetBase(20.0f);
    h.Add(20.0f);
    h.Add(20.0f);
    EXPECT_EQ(h.Bin(0), 2);
    EXPECT_EQ(h.Percentile(50.0f), 20.0f);
}

}  // namespace
