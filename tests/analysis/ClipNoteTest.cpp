/*
 * Checks that a clip's comment text carries its calibration there and back, and that other
 * comments yield none.
 */
#include "analysis/ClipNote.h"

#include <gtest/gtest.h>

namespace {

TEST(ClipNote, SaysTheCalibrationAndReadsItBack)
{
    EXPECT_EQ(ClipNote(42.8), "tvk7 clip; calibration 42.80 dB; level dB = 20*log10(rms(sample*32768)) + calibration");
    // 42.8 is written as 42.80, but 41.837f needs more than two decimals to come back as the same
    // float.
    for (double cal : {42.8, 0.0, -3.25, 117.5, static_cast<double>(42.8f), static_cast<double>(41.837f)}) {
        std::optional<double> back = ClipCalibration(ClipNote(cal));
        ASSERT_TRUE(back) << cal;
        // The meter's constant is single precision: it reads back as that.
        EXPECT_EQ(static_cast<float>(*back), static_cast<float>(cal)) << ClipNote(cal);
    }
}

// Near misses lack the number or the unit, use nan or an exponent, or differ in the prefix's case.
TEST(ClipNote, AnyOtherCommentHasNoCalibration)
{
    for (const char* comment : {"", "recorded at the gate", "tvk7 clip; calibration dB", "tvk7 clip; calibration x dB",
                                "tvk7 clip; calibration 42.8", "tvk7 clip; calibration nan dB",
                                "tvk7 clip; calibration 1e3 dB", "TVK7 clip; calibration 42.80 dB"})
        EXPECT_FALSE(ClipCalibration(comment)) << comment;
}

}  // namespace
