#include "formats/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Printf(double v, int digits)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    return buf;
}

// The values where a format goes wrong: zeros, NaNs and infinities of
// either sign, the ends of the normal and subnormal ranges, and each power
// of ten with its neighbours, where %g changes between its fixed and
// exponent forms and where rounding carries into a new digit.
std::vector<double> EdgeValues()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> v = {0.0, -0.0, nan, -nan, inf, -inf, std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<float>::min(), std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::lowest(), std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::min(), std::numeric_limits<double>::max(), 0.5, -0.00005,
                             9.9999999949999999e-5, 999999999.5, 123456789.0, 1234567890.0,
                             // Exact ties at the ninth digit, which go to the even one.
                             2097151.875, 2097152.125, -16777.2148437500, 0.000122070312500};
    for (int e = -45; e <= 39; ++e) {
        const double p = std::pow(10.0, e);
        for (double x : {p, -p, 9.5 * p, 9.9999999 * p, 9.99999999 * p, 9.999999995 * p}) {
            v.push_back(x);
            v.push_back(std::nextafter(x, inf));
            v.push_back(std::nextafter(x, -inf));
            const auto f = static_cast<float>(x);
            v.push_back(f);
            v.push_back(std::nextafter(f, std::numeric_limits<float>::infinity()));
            v.push_back(std::nextafter(f, -std::numeric_limits<float>::infinity()));
        }
    }
    return v;
}

TEST(NumberText, EdgeValuesAsPrintfWritesThem)
{
    for (double x : EdgeValues())
        for (int digits : {formats::kFloatDigits, formats::kDoubleDigits, 1, 6})
            ASSERT_EQ(formats::General(x, digits), Printf(x, digits)) << "%." << digits << "g of " << Printf(x, 25);
}

// Floats of every exponent and sign, drawn from their bit patterns, and the
// levels and doses a table holds; then every exponent with short mantissas,
// among which lie the ties.
TEST(NumberText, FloatsAsPrintfWritesThem)
{
    std::mt19937 rng(31);
    std::uniform_int_distribution<std::uint32_t> bits;
    std::uniform_real_distribution<float> level(-20.0f, 200.0f);
    for (int i = 0; i < 300000; ++i) {
        const double x = std::bit_cast<float>(bits(rng));
        ASSERT_EQ(formats::General(x, formats::kFloatDigits), Printf(x, formats::kFloatDigits)) << Printf(x, 25);
        const double y = level(rng);
        ASSERT_EQ(formats::General(y, formats::kFloatDigits), Printf(y, formats::kFloatDigits)) << Printf(y, 25);
    }
    for (std::uint32_t exponent = 0; exponent < 255; ++exponent)
        for (std::uint32_t mantissa = 0; mantissa < 512; ++mantissa) {
            const double x = std::bit_cast<float>(exponent << 23 | mantissa << 14);
            ASSERT_EQ(formats::General(x, formats::kFloatDigits), Printf(x, formats::kFloatDigits)) << Printf(x, 25);
        }
}

TEST(NumberText, DoublesAsPrintfWritesThem)
{
    std::mt19937_64 rng(32);
    for (int i = 0; i < 300000; ++i) {
        const double x = std::bit_cast<double>(rng());
        ASSERT_EQ(formats::General(x, formats::kDoubleDigits), Printf(x, formats::kDoubleDigits)) << Printf(x, 25);
        ASSERT_EQ(formats::General(x, formats::kFloatDigits), Printf(x, formats::kFloatDigits)) << Printf(x, 25);
    }
}

TEST(NumberText, AppendsToWhatIsThere)
{
    std::string out = "a,";
    formats::AppendGeneral(out, 94.0, formats::kFloatDigits);
    out += ',';
    formats::AppendGeneral(out, 1.0 / 3.0, formats::kFloatDigits);
    EXPECT_EQ(out, "a,94,0.333333333");
}

}  // namespace
