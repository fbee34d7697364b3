// Every octave band against the class-1 mask of relative attenuation at the
// breakpoints f = fm·G^x (G = 10^(3/10)), from steady tones through the whole
// cascade. TVK_BAND_TABLE=1 prints the measured table.
#include "analysis/LevelAnalyzer.h"
#include "tests/analysis/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

struct Breakpoint {
    const char* name;
    double x;         // f = fm·G^x
    double min, max;  // acceptance limits of the relative attenuation, dB
};

constexpr double kNone = std::numeric_limits<double>::infinity();
constexpr Breakpoint kMask[] = {
    {"-4", -4.0, 70.0, kNone}, {"-3", -3.0, 60.0, kNone},   {"-2", -2.0, 40.5, kNone},  {"-1", -1.0, 16.6, kNone},
    {"-1/2", -0.5, -0.4, 5.3}, {"-3/8", -0.375, -0.4, 1.4}, {"-1/4", -0.25, -0.4, 0.7}, {"-1/8", -0.125, -0.4, 0.5},
    {"0", 0.0, -0.4, 0.4},     {"1/8", 0.125, -0.4, 0.5},   {"1/4", 0.25, -0.4, 0.7},   {"3/8", 0.375, -0.4, 1.4},
    {"1/2", 0.5, -0.4, 5.3},   {"1", 1.0, 16.6, kNone},     {"2", 2.0, 40.5, kNone},    {"3", 3.0, 60.0, kNone},
    {"4", 4.0, 70.0, kNone},
};
constexpr double kNyquist = 22050.0;

double MidBand(int k) { return 1000.0 * std::pow(10.0, 0.3 * (3 - k)); }

// Run band Leq of band k over one second of a steady tone, once the
// cascade and its filters have settled on it, calibration 0.
double BandLevel(double hz, int band)
{
    CLevelAnalyzer an;
    an.SetCalibration(0.0f);
    signals::Tone tone(hz, 10000.0);
    signals::Feed(an, tone, 200);
    an.Reset();
    signals::Feed(an, tone, 100);
    IntervalRecord r{};
    an.FinishInterval(r);
    return r.bandEq[band];
}

TEST(BandMask, EveryBandMeetsTheClassOneMaskAtEveryBreakpoint)
{
    const bool print = std::getenv("TVK_BAND_TABLE") != nullptr;
    if (print) {
        std::printf("| band (Hz) |");
        for (const Breakpoint& b : kMask)
            std::printf(" %s |", b.name);
        std::printf("\n|---|");
        for (std::size_t i = 0; i < std::size(kMask); ++i)
            std::printf("---|");
        std::printf("\n");
    }
    for (int k = kBandCount - 1; k >= 0; --k) {
        const double fm = MidBand(k);
        const double atMid = BandLevel(fm, k);
        if (print)
            std::printf("| %.1f |", fm);
        for (const Breakpoint& b : kMask) {
            const double hz = fm * std::pow(10.0, 0.3 * b.x);
            if (hz >= kNyquist) {
                if (print)
                    std::printf(" - |");
                continue;
            }
            const double attenuation = atMid - BandLevel(hz, k);
            if (print)
                std::printf(" %.2f |", attenuation);
            EXPECT_GE(attenuation, b.min) << "band " << fm << " Hz at G^" << b.name << " (" << hz << " Hz)";
            EXPECT_LE(attenuation, b.max) << "band " << fm << " Hz at G^" << b.name << " (" << hz << " Hz)";
        }
        if (print)
            std::printf("\n");
    }
}

// At fm the band reads the tone's own mean square, within the pass band's
// flatness.
TEST(BandMask, AToneAtTheMidBandFrequencyReadsItsLevel)
{
    const double own = 20.0 * std::log10(10000.0) - 10.0 * std::log10(2.0);
    for (int k = 0; k < kBandCount; ++k)
        EXPECT_NEAR(BandLevel(MidBand(k), k), own, 0.1) << "band " << MidBand(k) << " Hz";
}

}  // namespace
