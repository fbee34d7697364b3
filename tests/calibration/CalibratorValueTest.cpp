// The calibrator value: the edit text read as a number, clamped to 0 to
// 120 dB, shown with one decimal, the spin at ten steps a decibel.

#include "calibration/CalibratorValue.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>

namespace {

TEST(CalibratorValue, TextIsReadAsADecimalNumberAsFarAsItIsOne)
{
    // The text is read up to the first character that does not fit, and text that does not begin
    // with a number gives 0. 400 nines are beyond a double and give the largest finite one, not
    // infinity.
    const struct {
        std::string text;
        double value;
    } cases[] = {
        {"94.0", 94.0},
        {"114", 114.0},
        {"  7", 7.0},
        {"+12.5", 12.5},
        {"-5", -5.0},
        {".5", 0.5},
        {"101.", 101.0},
        {"94.5 dB", 94.5},
        {"1e3", 1.0},  // no exponents: "e3" is not part of the number
        {"", 0.0},
        {"-", 0.0},
        {".", 0.0},
        {"abc", 0.0},
        {"nan", 0.0},
        {"inf", 0.0},
        {"-inf", 0.0},
        {std::string(400, '9'), 1.7976931348623157e308},
        {"0." + std::string(400, '0') + "1", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalibratorValue::FromText(c.text), c.value) << "\"" << c.text << "\"";
}

TEST(CalibratorValue, ClampedToTheCalibratorsRangeWithoutANegativeZero)
{
    // 119.95 passes unchanged: Clamp limits the value but does not round it.
    const struct {
        double in, out;
    } cases[] = {{130.0, 120.0}, {-5.0, 0.0},      {-0.0, 0.0},   {0.0, 0.0},
                 {120.0, 120.0}, {119.95, 119.95}, {1e308, 120.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CalibratorValue::Clamp(c.in), c.out) << c.in;
        // -0.0 equals 0.0 in a comparison, so the sign has to be checked separately. Kept, it
        // could show as "-0.0".
        EXPECT_FALSE(std::signbit(CalibratorValue::Clamp(c.in))) << c.in;
    }
    EXPECT_EQ(CalibratorValue::Text(CalibratorValue::Clamp(-0.0)), "0.0");
}

TEST(CalibratorValue, EverySpinPositionShowsItsValueAndReadsBackToItself)
{
    EXPECT_EQ(CalibratorValue::Text(CalibratorValue::FromSpin(1015)), "101.5");
    EXPECT_EQ(CalibratorValue::Text(CalibratorValue::FromSpin(940)), "94.0");
    // One decimal is exactly one spin step, so text and position must convert into each other
    // without loss. A conversion that cut off instead of rounding could land one position too low.
    for (int p = CalibratorValue::kSpinLowest; p <= CalibratorValue::kSpinHighest; ++p) {
        const std::string shown = CalibratorValue::Text(CalibratorValue::FromSpin(p));
        EXPECT_EQ(CalibratorValue::SpinPosition(CalibratorValue::FromText(shown)), p) << shown;
    }
}

}  // namespace
