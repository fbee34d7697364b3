// Octave-band responses measured through the analyzer's cascade.
#include "analysis/LevelAnalyzer.h"
#include "tests/analysis/Signals.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kAmplitude = 10000.0;
// Band k's exact mid-band frequency, 1000·10^(3(3 - k)/10) Hz, and its
// filter's centre, midway between the band edges fm·10^(±3/20).
double MidBand(int k) { return 1000.0 * std::pow(10.0, 0.3 * (3 - k)); }
double Centre(int k) { return MidBand(k) * (std::pow(10.0, 0.15) + std::pow(10.0, -0.15)) / 2.0; }
using signals::kSilenceDb;
// A band's mean square for a tone at its centre: A² / 2, in dB.
const double kMeanSquareDb = 20.0 * std::log10(kAmplitude) - 10.0 * std::log10(2.0);

// Interval band Leq over one second of a settled tone, calibration 0.
IntervalRecord SettledTone(double hz)
{
    CLevelAnalyzer an;
    an.SetCalibration(0.0f);
    signals::Tone tone(hz, kAmplitude);
    IntervalRecord r{};
    signals::Feed(an, tone, 300);
    an.FinishInterval(r);
    signals::Feed(an, tone, 100);
    an.FinishInterval(r);
    return r;
}

class BandResponse : public ::testing::TestWithParam<int> {};

TEST_P(BandResponse, AToneAtTheFilterCentreReadsItsMeanSquare)
{
    const int band = GetParam();
    IntervalRecord r = SettledTone(Centre(band));
    EXPECT_NEAR(r.bandEqs[band] - kMeanSquareDb, 0.0, 0.02) << Centre(band) << " Hz in band " << band;
}

// Test names of the bands, by index.
const char* const kBandNames[kBandCount] = {"8000Hz", "4000Hz", "2000Hz", "1000Hz", "500Hz",
                                            "250Hz",  "125Hz",  "63Hz",   "31_5Hz"};

INSTANTIATE_TEST_SUITE_P(Bands, BandResponse, ::testing::Range(0, kBandCount),
                         [](const auto& info) { return std::string("centreOf") + kBandNames[info.param]; });

// A band level is a mean-square level like the broadband ones: a tone at a
// band's centre reads its own level there.
TEST(BandResponse, CentreToneReadsItsOwnLevelInItsBand)
{
    IntervalRecord r = SettledTone(Centre(3));
    EXPECT_NEAR(r.bandEqs[3] - r.levelZ.eqs, 0.0, 0.02);
    EXPECT_NEAR(r.bandFast[3] - r.levelZ.F, 0.0, 0.02);
}

// The neighbouring bands' mid-band frequencies lie more than 70 dB down.
TEST(BandResponse, ToneAnOctaveAwayIsAttenuatedByMoreThan70Db)
{
    for (double hz : {MidBand(1), MidBand(0) * std::pow(10.0, 0.3)}) {
        IntervalRecord r = SettledTone(hz);
        EXPECT_LT(r.bandEqs[0] - kMeanSquareDb, -70.0) << hz << " Hz";
    }
}

// Every sample reaches every decimator once, so the bands keep their
// selectivity however long a tone lasts: a 1 kHz tone stays more than 70 dB
// down in the 2 kHz and 500 Hz bands, late in the run as early on.
TEST(BandResponse, NeighbouringBandsStayQuietThroughALongTone)
{
    CLevelAnalyzer an;
    an.SetCalibration(0.0f);
    signals::Tone tone(1000.0, kAmplitude);
    IntervalRecord r{};
    double early[kBandCount] = {}, late[kBandCount] = {};
    for (int interval = 1; interval <= 120; ++interval) {
        signals::Feed(an, tone, 10);
        an.FinishInterval(r);
        for (int k = 0; k < kBandCount; ++k) {
            double e = std::pow(10.0, r.bandEqs[k] / 10.0);
            if (interval > 20 && interval <= 50)
                early[k] += e;
            else if (interval > 90)
                late[k] += e;
        }
    }
    for (double* leq : {early, late}) {
        EXPECT_LT(10.0 * std::log10(leq[2] / leq[3]), -70.0) << (leq == early ? "2 to 5 s" : "9 to 12 s");
        EXPECT_LT(10.0 * std::log10(leq[4] / leq[3]), -70.0) << (leq == early ? "2 to 5 s" : "9 to 12 s");
    }
}

struct QuietCase {
    const char* name;
    int band;
    double amplitude;  // counts
    double within;     // dB
};

void PrintTo(const QuietCase& c, std::ostream* os) { *os << c.name; }

class QuietBand : public ::testing::TestWithParam<QuietCase> {};

// The decimators round to the nearest sample: a quiet tone at the centre of
// a low band reads its level there as exactly as a loud one.
TEST_P(QuietBand, CentreToneOfAFewCountsReadsItsLevel)
{
    const QuietCase& c = GetParam();
    CLevelAnalyzer an;
    an.SetCalibration(0.0f);
    signals::Tone tone(Centre(c.band), c.amplitude);
    IntervalRecord r{};
    signals::Feed(an, tone, 300);
    an.FinishInterval(r);
    signals::Feed(an, tone, 200);
    an.FinishInterval(r);
    // Against the tone's own (Z) level, which carries its rounding to counts.
    EXPECT_NEAR(r.bandEqs[c.band], r.levelZ.eqs, c.within) << c.amplitude << " counts in band " << c.band;
}

INSTANTIATE_TEST_SUITE_P(Bands, QuietBand,
                         ::testing::Values(QuietCase{"tenCountsAt31_5Hz", 8, 10.0, 0.05},
                                           QuietCase{"tenCountsAt125Hz", 6, 10.0, 0.05},
                                           QuietCase{"hundredCountsAt31_5Hz", 8, 100.0, 0.02},
                                           QuietCase{"hundredCountsAt125Hz", 6, 100.0, 0.02},
                                           QuietCase{"threeCountsAt31_5Hz", 8, 3.0, 0.1},
                                           QuietCase{"tenCountsAt1000Hz", 3, 10.0, 0.05}),
                         [](const auto& info) { return std::string(info.param.name); });

class OffsetInBands : public ::testing::TestWithParam<int> {};

// The bands analyse the Z signal, free of DC: once the DC block has
// settled on an offset alone, however large, every band reads digital
// silence, the 31.5 Hz band included (the band filters by themselves would
// pass it some 91 dB down).
TEST_P(OffsetInBands, ReadsSilenceInEveryBand)
{
    CLevelAnalyzer an;
    an.SetCalibration(0.0f);
    signals::Block dc(CLevelAnalyzer::kBlockSamples, static_cast<std::int16_t>(GetParam()));
    IntervalRecord r{};
    for (int interval = 0; interval < 130; ++interval) {
        if (interval == 100)
            an.Reset();
        for (int i = 0; i < 10; ++i)
            an.ProcessBlock(dc.data());
        an.FinishInterval(r);
    }
    for (int k = 0; k < kBandCount; ++k) {
        EXPECT_NEAR(r.bandEqs[k], kSilenceDb, 1e-4) << "band " << k;
        EXPECT_NEAR(r.bandEq[k], kSilenceDb - 10.0 * std::log10(an.BandBlocks(k)), 1e-4) << "band " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Bands, OffsetInBands, ::testing::Values(300, 3000, 30000, -32768), [](const auto& info) {
    return info.param < 0 ? "minus" + std::to_string(-info.param) + "Counts" : std::to_string(info.param) + "Counts";
});

class BandAfterReset : public ::testing::TestWithParam<int> {};

// A band's warm-up after a reset (its line filling, up to a second for the
// 31.5 Hz band) is not time the band measured: a steady tone at a band's
// centre reads its level there from the first interval in which the band
// has output, and its run Leq over 10 s reads it too.
TEST_P(BandAfterReset, ASteadyToneReadsItsLevelFromTheBandsFirstOutput)
{
    const int band = GetParam();
    CLevelAnalyzer an;
    an.SetCalibration(0.0f);
    signals::Tone tone(Centre(band), kAmplitude);
    IntervalRecord r{};
    signals::Feed(an, tone, 300);
    an.Reset();
    int measured = 0;
    double worstEqs = 0.0, worstEq = 0.0;  // largest deviations over the measured intervals
    for (int interval = 1; interval <= 100; ++interval) {
        signals::Feed(an, tone, 10);
        an.FinishInterval(r);
        if (measured == 0 && r.bandEqs[band] < kSilenceDb + 10.0)
            continue;  // no output yet
        ++measured;
        for (auto [worst, level] : {std::pair{&worstEqs, r.bandEqs[band]}, std::pair{&worstEq, r.bandEq[band]}})
            if (std::fabs(level - kMeanSquareDb) > std::fabs(*worst))
                *worst = level - kMeanSquareDb;
    }
    EXPECT_GT(measured, 85);
    EXPECT_NEAR(worstEqs, 0.0, 0.02) << "interval Leq";
    EXPECT_NEAR(worstEq, 0.0, 0.02) << "run Leq";
    EXPECT_NEAR(r.bandEq[band] - kMeanSquareDb, 0.0, 0.01) << "run Leq over 10 s";
}

INSTANTIATE_TEST_SUITE_P(Bands, BandAfterReset, ::testing::Values(8, 7, 6, 3, 0),
                         [](const auto& info) { return std::string(kBandNames[info.param]); });

TEST(BandResponse, OneKilohertzRaisesIndexThreeOfEveryBandArray)
{
    IntervalRecord r = SettledTone(1000.0);
    for (const float* array : {r.bandFast, r.bandSlow, r.bandEq, r.bandEqs}) {
        const float* top = std::max_element(array, array + kBandCount);
        EXPECT_EQ(top - array, 3);
    }
}

}  // namespace
