#include "analysis/LevelHistogram.h"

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

class HistogramAdd : public Histogram, public ::testing::WithParamInterface<AddCase> {};

TEST_P(HistogramAdd, LandsInItsBinOrIsNotCounted)
{
    const AddCase& c = GetParam();
    h.Add(c.level);
    if (c.bin < 0) {
        EXPECT_EQ(h.Total(), 0);
        for (int k = 0; k < CLevelHistogram::kBins; ++k)
            ASSERT_EQ(h.Bin(k), 0);
    } else {
        EXPECT_EQ(h.Total(), 1);
        EXPECT_EQ(h.Bin(c.bin), 1) << c.level << " dB";
    }
}

INSTANTIATE_TEST_SUITE_P(LevelHistogram, HistogramAdd,
                         ::testing::Values(AddCase{60.04f, 250}, AddCase{60.06f, 251}, AddCase{34.9f, 0},
                                           AddCase{34.8f, -1}, AddCase{35.0f, 0}, AddCase{150.0f, 999},
                                           AddCase{134.9f, 999}, AddCase{134.8f, 998}, AddCase{-200.0f, -1},
                                           AddCase{std::numeric_limits<float>::infinity(), 999},
                                           AddCase{-std::numeric_limits<float>::infinity(), -1},
                                           AddCase{std::numeric_limits<float>::quiet_NaN(), -1}));

TEST_F(Histogram, WithNoValueOrOneEveryPercentileIsTheBase)
{
    for (float n : {0.0f, 10.0f, 50.0f, 90.0f, 99.0f, 100.0f})
        EXPECT_EQ(h.Percentile(n), 35.0f);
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

class HistogramPercentile : public Histogram, public ::testing::WithParamInterface<PercentileCase> {};

// One value per bin from 40.0 to 49.9 dB.
TEST_P(HistogramPercentile, ReturnsTheBinOfTheCPlusFirstHighestValue)
{
    for (int i = 0; i < 100; ++i)
        h.Add(40.0f + 0.1f * static_cast<float>(i));
    ASSERT_EQ(h.Total(), 100);
    for (int k = 50; k < 150; ++k)
        ASSERT_EQ(h.Bin(k), 1) << k;
    EXPECT_NEAR(h.Percentile(GetParam().n), GetParam().level, 1e-4f) << "n = " << GetParam().n;
}

INSTANTIATE_TEST_SUITE_P(LevelHistogram, HistogramPercentile,
                         ::testing::Values(PercentileCase{10.0f, 48.9f}, PercentileCase{99.0f, 40.0f},
                                           PercentileCase{0.0f, 49.9f}, PercentileCase{50.0f, 44.9f},
                                           PercentileCase{100.0f, 40.0f}, PercentileCase{250.0f, 40.0f},
                                           PercentileCase{-5.0f, 49.9f}));

TEST_F(Histogram, ClearKeepsTheBaseAndResetBaseMovesIt)
{
    h.Add(50.0f);
    h.Add(60.0f);
    h.Clear();
    EXPECT_EQ(h.Total(), 0);
    EXPECT_EQ(h.Bin(150), 0);
    EXPECT_EQ(h.Base(), 35.0f);
    h.ResetBase(20.0f);
    h.Add(20.0f);
    h.Add(20.0f);
    EXPECT_EQ(h.Bin(0), 2);
    EXPECT_EQ(h.Percentile(50.0f), 20.0f);
}

}  // namespace
