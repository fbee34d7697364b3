#include "formats/NumberText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace formats {
namespace {

// 10^0 .. 10^22, each exact in a double.
constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kExactPowers = 22;

void Slow(std::string& out, double v, int digits)
{
    // The longest form, "-2.2250738585072014e-308", has 24 characters.
    char buf[40];
    auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
    out.append(buf, result.ptr);
}

// %.9g without the general conversion's exact big-number arithmetic: the
// value scaled to nine digits by one exact power of ten rounds once, so the
// scaled value is within 2^-53 of its own size of the exact product, far
// less than the margin kept from a half. Values too near a half (ties
// among them), and those whose scale is no exact power, are left to the
// general conversion. False when this is so.
bool Fast9(std::string& out, double v)
{
    if (!std::isfinite(v) || v == 0.0)
        return false;
    const double a = std::fabs(v);
    // The decimal exponent X of a (10^X <= a < 10^(X+1)) from the binary
    // one, floor(e·log10 2) in integers, corrected below by one step.
    const int exponent2 = static_cast<int>((std::bit_cast<std::uint64_t>(a) >> 52) & 0x7FF) - 1023;
    int x = (exponent2 * 78913) >> 18;
    auto scaleBy = [](double value, int power, double& scaled) {
        if (power >= 0 && power <= kExactPowers) {
            scaled = value * kPowers[power];
            return true;
        }
        if (power < 0 && -power <= kExactPowers) {
            scaled = value / kPowers[-power];
            return true;
        }
        return false;
    };
    double scaled = 0;
    if (!scaleBy(a, 8 - x, scaled))
        return false;
    if (scaled >= 1e9) {
        ++x;
        if (!scaleBy(a, 8 - x, scaled))
            return false;
    } else if (scaled < 1e8) {
        --x;
        if (!scaleBy(a, 8 - x, scaled))
            return false;
    }
    if (scaled < 1e8 || scaled >= 1e9)
        return false;
    auto n = static_cast<std::uint32_t>(scaled);        // scaled is positive
    double fraction = scaled - static_cast<double>(n);  // exact: scaled is below 2^30
    if (std::fabs(fraction - 0.5) < 1e-6)
        return false;
    n += fraction > 0.5 ? 1u : 0u;
    if (n == 1000000000u) {  // rounded up to the next power of ten
        n = 100000000u;
        ++x;
    }
    char d[9];
    for (int i = 8; i >= 0; --i) {
        d[i] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    int last = 8;  // the last digit kept: %g drops trailing zeros
    while (last > 0 && d[last] == '0')
        --last;

    char buf[32];
    char* p = buf;
    if (v < 0)
        *p++ = '-';
    if (x < -4 || x >= 9) {
        *p++ = d[0];
        if (last > 0) {
            *p++ = '.';
            std::memcpy(p, d + 1, static_cast<std::size_t>(last));
            p += last;
        }
        *p++ = 'e';
        *p++ = x < 0 ? '-' : '+';
        int e = x < 0 ? -x : x;
        if (e >= 100)
            *p++ = static_cast<char>('0' + e / 100);
        *p++ = static_cast<char>('0' + e / 10 % 10);
        *p++ = static_cast<char>('0' + e % 10);
    } else if (x >= 0) {
        std::memcpy(p, d, static_cast<std::size_t>(x) + 1);
        p += x + 1;
        if (last > x) {
            *p++ = '.';
            std::memcpy(p, d + x + 1, static_cast<std::size_t>(last - x));
            p += last - x;
        }
    } else {
        *p++ = '0';
        *p++ = '.';
        for (int i = -1; i > x; --i)
            *p++ = '0';
        std::memcpy(p, d, static_cast<std::size_t>(last) + 1);
        p += last + 1;
    }
    out.append(buf, p);
    return true;
}

}  // namespace

void AppendGeneral(std::string& out, double v, int digits)
{
    if (digits == kFloatDigits && Fast9(out, v))
        return;
    Slow(out, v, digits);
}

std::string General(double v, int digits)
{
    std::string out;
    AppendGeneral(out, v, digits);
    return out;
}

namespace {

template <class T> std::string ShortestOf(T v)
{
    if (!std::isfinite(v))
        return {};
    char buf[40];
    auto result = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, result.ptr);
}

}  // namespace

std::string Shortest(double v) { return ShortestOf(v); }
std::string Shortest(float v) { return ShortestOf(v); }

}  // namespace formats
