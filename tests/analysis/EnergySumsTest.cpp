#include "analysis/EnergySums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

// A block mean square that changes with every interval over 80 dB, exactly
// a float and a whole number, so that the exact sums are integer sums.
float BlockEnergy(std::int64_t interval, int block)
{
    const std::int64_t mantissa = 1 + (interval * 7919 + block) % 4093;
    return std::ldexp(static_cast<float>(mantissa), static_cast<int>(interval % 27));
}

// A week of 10 ms blocks: the run's mean stays the exact mean of its
// intervals' means, and every interval's is its blocks' own.
TEST(EnergySums, AWeekOfBlocksKeepsTheRunMeanExact)
{
    constexpr std::int64_t kIntervals = 7LL * 24 * 3600 * 10;
    CEnergySums sums;
    unsigned __int128 exact = 0;
    double worstRun = 0.0, worstInterval = 0.0;
    for (std::int64_t i = 0; i < kIntervals; ++i) {
        std::uint64_t interval = 0;
        for (int b = 0; b < 10; ++b) {
            const float e = BlockEnergy(i, b);
            sums.Add(e);
            interval += static_cast<std::uint64_t>(e);
        }
        exact += interval;
        worstInterval = std::max(
            worstInterval,
            std::fabs(10.0 *
                      std::log10(sums.Interval() / sums.IntervalBlocks() / (static_cast<double>(interval) / 10.0))));
        sums.CloseInterval();
        if (i % 36000 == 35999 || i == kIntervals - 1) {  // every hour
            const double mean = static_cast<double>(exact) / static_cast<double>((i + 1) * 10);
            worstRun = std::max(worstRun, std::fabs(10.0 * std::log10(sums.Run() / sums.RunBlocks() / mean)));
        }
    }
    EXPECT_EQ(sums.RunBlocks(), kIntervals * 10);
    EXPECT_LT(worstRun, 0.01);
    EXPECT_LT(worstInterval, 1e-9);
}

TEST(EnergySums, ClearStartsBothAfreshAndCloseIntervalOnlyTheInterval)
{
    CEnergySums sums;
    sums.Add(4.0f);
    sums.Add(2.0f);
    sums.CloseInterval();
    sums.Add(1.0f);
    EXPECT_EQ(sums.Run(), 7.0);
    EXPECT_EQ(sums.RunBlocks(), 3);
    EXPECT_EQ(sums.Interval(), 1.0);
    EXPECT_EQ(sums.IntervalBlocks(), 1);
    sums.Clear();
    EXPECT_EQ(sums.Run(), 0.0);
    EXPECT_EQ(sums.RunBlocks(), 0);
    EXPECT_EQ(sums.IntervalBlocks(), 0);
}

}  // namespace
