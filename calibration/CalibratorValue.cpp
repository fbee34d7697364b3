/*
 * Converts between the typed calibrator level, the number and its one-decimal text. FromText marks
 * out sign, digits and point by hand and passes just the digits and point to the conversion, so a
 * trailing unit is ignored. It does not limit the result; bringing a level into range is left to
 * Clamp.
 */
#include "calibration/CalibratorValue.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>
#include <system_error>

double CalibratorValue::FromText(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    double sign = 1.0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        sign = text[i] == '-' ? -1.0 : 1.0;
        ++i;
    }
    // Digits, then a point and more digits: nothing else counts.
    const std::size_t start = i;
    std::size_t digits = 0;
    bool whole = false;  // a digit other than 0 before the point
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        whole |= text[i] != '0';
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::fixed);
    (void)end;
    // On this error from_chars leaves value unchanged, so the digits decide: a nonzero digit
    // before the point means too large, otherwise the number was too small.
    if (ec == std::errc::result_out_of_range)
        value = whole ? std::numeric_limits<double>::max() : 0.0;
    else if (ec != std::errc())
        return 0.0;
    return sign * value;
}

double CalibratorValue::Clamp(double db)
{
    // The negated test is also true for NaN, which therefore becomes 0.0.
    if (!(db > kLowest))
        return kLowest;
    return db < kHighest ? db : kHighest;
}

std::string CalibratorValue::Text(double db)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", db);
    return text;
}
