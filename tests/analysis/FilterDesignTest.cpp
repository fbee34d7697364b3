/*
 * Pins both filter designs to known integer taps, sums and normalisers, then checks that a new
 * analyzer and each of its delay lines hold exactly the same figures, so a change to a design
 * shows up at once.
 */
#include "analysis/FilterDesign.h"
#include "analysis/LevelAnalyzer.h"

#include <gtest/gtest.h>

namespace {

TEST(FilterDesign, HalfbandTableAndNormaliser)
{
    filterdesign::HalfbandDesign d = filterdesign::DesignHalfband();
    // Entry 0 is the centre tap and entry k sits 2k - 1 samples to either side. Entries 18 and 19
    // are 0.
    const std::int16_t expected[] = {32767, 20795, -6762, 3860, -2557, 1795, -1289, 929, -664, 466,
                                     -319,  210,   -133,  79,   -44,   22,   -9,    3,   0,    0};
    for (int k = 0; k < filterdesign::kHalfbandTaps; ++k)
        EXPECT_EQ(d.coef[k], expected[k]) << "k = " << k;
    // The two figures belong together: 1.9999996 × 32767 = 65533.99.
    EXPECT_NEAR(d.sum, 1.9999996f, 5e-8f);
    EXPECT_NEAR(d.norm, 65533.99f, 0.005f);
    // Within 0.0001 % of 2 × 32767: decimation keeps low-frequency levels.
    EXPECT_NEAR(d.norm / (2.0 * 32767.0), 1.0, 1e-6);
}

TEST(FilterDesign, OctaveBandFirstAndLastPairsSumAndNormaliser)
{
    filterdesign::OctaveBandDesign d = filterdesign::DesignOctaveBand();
    // One I, Q pair per row, interleaved in coef. Q is 0 in the centre pair.
    const std::int16_t first[][2] = {{32767, 0},       {11255, 29734}, {-21717, 19190},
                                     {-21796, -11493}, {2367, -19093}, {12964, -3151}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(d.coef[2 * i], first[i][0]) << "I" << i;
        EXPECT_EQ(d.coef[2 * i + 1], first[i][1]) << "Q" << i;
    }
    EXPECT_EQ(d.coef[2 * 48], 0);
    EXPECT_EQ(d.coef[2 * 48 + 1], 5);
    EXPECT_EQ(d.coef[2 * 49], -1);
    EXPECT_EQ(d.coef[2 * 49 + 1], 0);
    // Here the normaliser is half of sum × 32767: 7.5314107 × 16383.5 = 123390.87.
    EXPECT_NEAR(d.sum, 7.5314107f, 1e-6f);
    EXPECT_NEAR(d.norm, 123390.87f, 0.01f);
}

TEST(FilterDesign, AnalyzerAndEveryDelayLineCarryTheDesigns)
{
    CLevelAnalyzer an;
    filterdesign::OctaveBandDesign band = filterdesign::DesignOctaveBand();
    filterdesign::HalfbandDesign half = filterdesign::DesignHalfband();
    // Compared without a tolerance, since repeated design calls must give identical values.
    EXPECT_EQ(an.BandNorm(), band.norm);
    for (int i = 0; i < 2 * filterdesign::kBandPairs; ++i)
        EXPECT_EQ(an.BandCoef()[i], band.coef[i]) << i;
    for (int k = 0; k < CLevelAnalyzer::kLines; ++k) {
        EXPECT_EQ(an.Line(k).HalfbandNorm(), half.norm);
        for (int j = 0; j < filterdesign::kHalfbandTaps; ++j)
            EXPECT_EQ(an.Line(k).HalfbandCoef()[j], half.coef[j]) << "line " << k << " tap " << j;
    }
}

}  // namespace
