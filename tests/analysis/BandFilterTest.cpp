// Octave-band responses measured through the analyzer's cascade.
#include "analysis/LevelAnalyzer.h"
#include "tests/analysis/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kAmplitude = 10000.0;
const double kAmplitudeDb = 20.0 * std::log10(kAmplitude);  // band energy A² in dB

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

struct BandCase {
    int band;
    double hz;
    double expectedDb;  // band level relative to A²
};

class BandResponse : public ::testing::TestWithParam<BandCase> {};

TEST_P(BandResponse, CentreTonesCarryTheirSquaredAmplitudeAndEdgesLie428Below)
{
    const BandCase& c = GetParam();
    IntervalRecord r = SettledTone(c.hz);
    EXPECT_NEAR(r.bandEqs[c.band] - kAmplitudeDb, c.expectedDb, 0.02) << c.hz << " Hz in band " << c.band;
}

constexpr double kCentre0 = 8485.25;
INSTANTIATE_TEST_SUITE_P(Bands, BandResponse,
                         ::testing::Values(BandCase{0, kCentre0, 0.0}, BandCase{1, kCentre0 / 2, 0.0},
                                           BandCase{2, kCentre0 / 4, 0.0}, BandCase{3, 1060.66, 0.0},
                                           BandCase{4, kCentre0 / 16, 0.0}, BandCase{5, kCentre0 / 32, 0.0},
                                           BandCase{6, kCentre0 / 64, 0.0}, BandCase{7, kCentre0 / 128, 0.0},
                                           BandCase{8, kCentre0 / 256, 0.0}, BandCase{0, 5657.0, -4.28},
                                           BandCase{0, 11314.0, -4.28}));

TEST(BandResponse, CentreToneEnergyIs301AboveItsMeanSquare)
{
    IntervalRecord r = SettledTone(1060.66);
    EXPECT_NEAR(r.bandEqs[3] - r.levelZ.eqs, 3.01, 0.02);
}

TEST(BandResponse, ToneAnOctaveAwayIsAttenuatedByMoreThan70Db)
{
    for (double hz : {4000.0, 16000.0}) {
        IntervalRecord r = SettledTone(hz);
        EXPECT_LT(r.bandEqs[0] - kAmplitudeDb, -70.0) << hz << " Hz";
    }
}

TEST(BandResponse, OneKilohertzRaisesIndexThreeOfEveryBandArray)
{
    IntervalRecord r = SettledTone(1000.0);
    for (const float* array : {r.bandFast, r.bandSlow, r.bandEq, r.bandEqs}) {
        const float* top = std::max_element(array, array + kBandCount);
        EXPECT_EQ(top - array, 3);
    }
}

}  // namespace
