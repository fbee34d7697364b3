/*
 * Turns figures, times and user text into the strings a page shows. Html walks its input one UTF-8
 * sequence at a time with the help of SequenceLength. The time functions first bring their value
 * to a whole number of the smallest unit they keep, then split that by division, so a carry
 * reaches every field. LocalDateTime appends the offset to what LocalDateTimeShort gives, and that
 * takes its date from CivilFromDays. No state is kept between calls.
 */
#include "formats/ReportText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace formats::reporttext {
namespace {

constexpr const char* kNone = "\u2013";

// Bytes of the UTF-8 sequence starting at s[i], or 0 when none starts there
// (a stray continuation byte, an overlong form, a surrogate, past U+10FFFF).
std::size_t SequenceLength(std::string_view s, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    std::size_t n = 0;
    std::uint32_t code = 0;
    if (c < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII, so the
    // overlong test below needs no case for two bytes.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        code = c & 0x07;
    } else {
        return 0;
    }
    // Tested before the loop, so a sequence cut off by the end of the text is never read past it.
    if (i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    const bool overlong = (n == 3 && code < 0x800) || (n == 4 && code < 0x10000);
    if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return n;
}

// Days since 1970-01-01 to the civil date (proleptic Gregorian).
void CivilFromDays(std::int64_t days, int& year, int& month, int& day)
{
    // Counts from 1 March of year 0, which puts the leap day at the end of a year. Day 0 becomes
    // 719468: era 4, day 135080 of it, year 369 of the era, day 306 of that year and mp 10, which
    // gives 1 January of 4 * 400 + 369 + 1 = 1970.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// Rounds down where plain division rounds towards zero: FloorDiv(-1, 1000) is -1, not 0. With a
// positive divisor the remainder left over is then never negative.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

std::string Html(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = SequenceLength(utf8, i);
        // A bad byte is replaced alone and the scan resumes at the next one, so a three-byte
        // sequence cut after two bytes gives two U+FFFD.
        if (n == 0) {
            out += "\uFFFD";
            ++i;
            continue;
        }
        if (n > 1) {
            out.append(utf8.substr(i, n));
            i += n;
            continue;
        }
        const char c = utf8[i++];
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            // A carriage return is among the dropped characters, so CR LF comes out as a line feed
            // alone.
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
                out += c;
            else if (c == '\t' || c == '\n')
                out += c;
        }
    }
    return out;
}

std::string Fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return kNone;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    // "-0.0" reads as a level below zero that is not there.
    std::string s = text;
    // Tested on the text because rounding makes the zero: -0.04 to one decimal prints as "-0.0"
    // and becomes "0.0".
    if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-')
        s.erase(0, 1);
    return s;
}

std::string Level(double db) { return Fixed(db, 1); }

std::string Elapsed(double seconds)
{
    if (!std::isfinite(seconds))
        return kNone;
    const bool negative = seconds < 0;
    // Rounded once, before the split: 59.96 s is 600 tenths and reads "0:01:00.0", never 60
    // seconds.
    const auto tenths = static_cast<std::int64_t>(std::llround(std::fabs(seconds) * 10.0));
    char text[64];
    std::snprintf(text, sizeof text, "%s%lld:%02lld:%02lld.%lld", negative ? "-" : "",
                  static_cast<long long>(tenths / 36000), static_cast<long long>(tenths / 600 % 60),
                  static_cast<long long>(tenths / 10 % 60), static_cast<long long>(tenths % 10));
    return text;
}

std::string LocalDateTimeShort(std::int64_t unixMs, std::int32_t utcOffset_s)
{
    // The offset is added before the day is split off, so it can move the date too. A time of -1
    // ms at offset 0 floors to second -1, which is 1969-12-31 23:59:59.
    const std::int64_t local = FloorDiv(unixMs, 1000) + utcOffset_s;
    const std::int64_t days = FloorDiv(local, 86400);
    const std::int64_t ofDay = local - days * 86400;
    int year = 0, month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02lld:%02lld:%02lld", year, month, day,
                  static_cast<long long>(ofDay / 3600), static_cast<long long>(ofDay / 60 % 60),
                  static_cast<long long>(ofDay % 60));
    return text;
}

std::string LocalDateTime(std::int64_t unixMs, std::int32_t utcOffset_s)
{
    // The sign is written apart from the digits: -12600 s is 210 minutes and reads "-03:30".
    const std::int32_t minutes = std::abs(utcOffset_s) / 60;
    char offset[16];
    std::snprintf(offset, sizeof offset, " %c%02d:%02d", utcOffset_s < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return LocalDateTimeShort(unixMs, utcOffset_s) + offset;
}

std::string TimeOfDay(double localSeconds, bool withSeconds)
{
    // Rounding comes before the wrap, so 86399.6 reads as midnight and not as hour 24. Without
    // seconds the minute is cut, not rounded.
    auto s = static_cast<std::int64_t>(std::llround(localSeconds));
    s = s - FloorDiv(s, 86400) * 86400;
    char text[32];
    if (withSeconds)
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                      static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    else
        std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(s / 3600),
                      static_cast<long long>(s / 60 % 60));
    return text;
}

}  // namespace formats::reporttext
