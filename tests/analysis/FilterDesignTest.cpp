/*
 * Checks the filter tables the level analysis runs on. The half-band table is held against fixed
 * integers, the octave bands against mid frequencies and a gain worked out here. The last test
 * compares the tables inside CLevelAnalyzer and its lines with freshly made designs, so what the
 * earlier tests show holds for the analyzer too.
 */
#include "analysis/FilterDesign.h"
#include "analysis/LevelAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TEST(FilterDesign, HalfbandTableAndNormaliser)
{
    filterdesign::HalfbandDesign d = filterdesign::DesignHalfband();
    // With the first entry counted once and the others twice, the table adds up to 32767 + 2 ×
    // 16382 = 65531, close to the norm. The norm agrees with the sum times 32767: 1.9999996 ×
    // 32767 ≈ 65533.99.
    const std::int16_t expected[] = {32767, 20795, -6762, 3860, -2557, 1795, -1289, 929, -664, 466,
                                     -319,  210,   -133,  79,   -44,   22,   -9,    3,   0,    0};
    for (int k = 0; k < filterdesign::kHalfbandTaps; ++k)
        EXPECT_EQ(d.coef[k], expected[k]) << "k = " << k;
    EXPECT_NEAR(d.sum, 1.9999996f, 5e-8f);
    EXPECT_NEAR(d.norm, 65533.99f, 0.005f);
    // Within 0.0001 % of 2 × 32767: decimation keeps low-frequency levels.
    EXPECT_NEAR(d.norm / (2.0 * 32767.0), 1.0, 1e-6);
}

TEST(FilterDesign, MidBandFrequenciesAreTheExactBaseTenOnes)
{
    // Index 3 is 1000 Hz and band 0 the highest; a step up in index divides by 10^0.3, so band 0
    // is 1000·10^0.9 = 7943.282 Hz.
    const double expected[] = {7943.282, 3981.072, 1995.262, 1000.0, 501.187, 251.189, 125.893, 63.096, 31.623};
    for (int k = 0; k < filterdesign::kOctaveBands; ++k)
        EXPECT_NEAR(filterdesign::MidBandHz(k), expected[k], 0.001) << "band " << k;
}

// Each band's taps are the window's weights turned to its own centre,
// midway between fm·10^(±3/20): there the taps' complex gain is the
// normaliser's (twice, the normaliser being half the weights' sum), to the
// truncation of 100 taps; the window ends at zero.
TEST(FilterDesign, EachBandIsTunedToTheMiddleOfItsEdges)
{
    for (int k = 0; k < filterdesign::kOctaveBands; ++k) {
        filterdesign::OctaveBandDesign d = filterdesign::DesignOctaveBand(k);
        const double fm = filterdesign::MidBandHz(k), rate = 44100.0 / (1 << k);
        const double centre = 2.0 * std::numbers::pi * fm * (std::pow(10.0, 0.15) + std::pow(10.0, -0.15)) / 2.0 / rate;
        EXPECT_EQ(d.coef[0], 32767);
        EXPECT_EQ(d.coef[1], 0);
        double gain = d.coef[0];
        // A pair holds a cosine and a sine part, and cos² + sin² = 1 turns their products back
        // into the plain weight; the factor 2 counts the mirrored tap on the other side.
        for (int i = 1; i < filterdesign::kBandPairs; ++i)
            gain += 2.0 * (d.coef[2 * i] * std::cos(i * centre) + d.coef[2 * i + 1] * std::sin(i * centre));
        EXPECT_NEAR(gain / (2.0 * d.norm), 1.0, 2e-4) << "band " << k;
        EXPECT_EQ(d.norm, d.sum * 16383.5f);
        EXPECT_LE(std::abs(d.coef[2 * 49]) + std::abs(d.coef[2 * 49 + 1]), 2) << "band " << k;
    }
}

TEST(FilterDesign, AnalyzerAndEveryDelayLineCarryTheDesigns)
{
    CLevelAnalyzer an;
    filterdesign::HalfbandDesign half = filterdesign::DesignHalfband();
    for (int k = 0; k < CLevelAnalyzer::kLines; ++k) {
        filterdesign::OctaveBandDesign band = filterdesign::DesignOctaveBand(k);
        EXPECT_EQ(an.BandNorm(k), band.norm);
        for (int i = 0; i < 2 * filterdesign::kBandPairs; ++i)
            EXPECT_EQ(an.BandCoef(k)[i], band.coef[i]) << "band " << k << " tap " << i;
        EXPECT_EQ(an.Line(k).HalfbandNorm(), half.norm);
        for (int j = 0; j < filterdesign::kHalfbandTaps; ++j)
            EXPECT_EQ(an.Line(k).HalfbandCoef()[j], half.coef[j]) << "line " << k << " tap " << j;
    }
}

}  // namespace
