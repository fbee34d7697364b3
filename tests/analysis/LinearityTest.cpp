// Level linearity in 1 dB steps from the over-range point down to the
// input's own noise, at 31.5 Hz, 1 kHz and 8 kHz: wherever the under-range
// indication is off, every weighting reads the step within 0.8 dB; it is
// on at every step where one would not. TVK_LINEARITY_TABLE=1 prints the
// deviations.
#include "analysis/Chunk.h"
#include "analysis/LevelAnalyzer.h"
#include "tests/analysis/Signals.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr double kTolerance = 0.8;
constexpr double kOverRange = 31000.0;  // the largest amplitude not over

struct Step {
    double level[3];  // A, C, Z run Leq over one second
    bool under;       // under in any of its intervals
};

Step Measure(double hz, double amplitude)
{
    CLevelAnalyzer an;
    an.SetCalibration(0.0f);
    signals::Tone tone(hz, amplitude);
    signals::Feed(an, tone, 100);
    an.Reset();
    Step s{{}, false};
    IntervalRecord r{};
    for (int i = 0; i < 10; ++i) {
        signals::Block b = tone.Next(kChunkSamples);
        AnalyseChunk(an, b.data(), r);
        SetRangeFlags(r, an, b.data(), b.size());
        s.under = s.under || r.under == 1;
        EXPECT_EQ(r.over, 0);
    }
    s.level[0] = r.levelA.eq;
    s.level[1] = r.levelC.eq;
    s.level[2] = r.levelZ.eq;
    return s;
}

struct LinearityCase {
    double hz;
    double span[3];  // dB below the over-range point that each weighting reads linearly at least
};

void PrintTo(const LinearityCase& c, std::ostream* os) { *os << c.hz << " Hz"; }

class Linearity : public ::testing::TestWithParam<LinearityCase> {};

TEST_P(Linearity, EveryStepAboveTheUnderRangeReadsWithinTolerance)
{
    const LinearityCase& c = GetParam();
    const bool print = std::getenv("TVK_LINEARITY_TABLE") != nullptr;
    const Step top = Measure(c.hz, kOverRange);
    ASSERT_FALSE(top.under);
    double linear[3] = {0.0, 0.0, 0.0};  // the deepest step within tolerance from the top, per weighting
    bool broken[3] = {false, false, false};
    bool underSeen = false;
    for (int step = 1; step <= 90; ++step) {
        const Step s = Measure(c.hz, kOverRange * std::pow(10.0, -step / 20.0));
        double deviation[3];
        bool outside = false;
        for (int w = 0; w < 3; ++w) {
            deviation[w] = s.level[w] - (top.level[w] - step);
            const bool within = std::fabs(deviation[w]) <= kTolerance;
            broken[w] = broken[w] || !within;
            if (!broken[w])
                linear[w] = step;
            outside = outside || !within;
        }
        if (print)
            std::printf("%g Hz -%d dB: A %+.2f C %+.2f Z %+.2f under %d\n", c.hz, step, deviation[0], deviation[1],
                        deviation[2], s.under ? 1 : 0);
        // Where a reading is off, the indication says so.
        EXPECT_TRUE(s.under || !outside) << c.hz << " Hz, " << step << " dB below over-range";
        // Once on, it stays on further down.
        EXPECT_TRUE(s.under || !underSeen) << c.hz << " Hz, " << step << " dB below over-range";
        underSeen = underSeen || s.under;
    }
    EXPECT_TRUE(underSeen);
    for (int w = 0; w < 3; ++w)
        EXPECT_GE(linear[w], c.span[w]) << c.hz << " Hz, weighting "
                                        << "ACZ"[w];
}

// At 31.5 Hz the A weighting takes 39.5 dB off the tone but not the
// rounding of its samples to counts, which then sets the floor: 45 dB of the
// range reads linearly there, from 16-bit samples.
INSTANTIATE_TEST_SUITE_P(Levels, Linearity,
                         ::testing::Values(LinearityCase{31.5, {45.0, 60.0, 60.0}},
                                           LinearityCase{1000.0, {60.0, 60.0, 60.0}},
                                           LinearityCase{8000.0, {60.0, 60.0, 60.0}}),
                         [](const auto& info) { return NumberName(info.param.hz, "Hz"); });

}  // namespace
