#include "tools/cli/DecimalNumber.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace cli {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ParseDecimal(std::string_view text, double& out)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && IsDigit(text[i]); ++i)
            ++digits;
    }
    if (digits == 0 || i != text.size())
        return false;
    // The text is now of a form strtod reads the same in every locale that
    // uses the point, which is the only one our tools run in.
    std::string copy(text);
    double v = std::strtod(copy.c_str(), nullptr);
    if (!std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool ParseCount(std::string_view text, std::int64_t max, std::int64_t& out)
{
    if (text.empty())
        return false;
    std::int64_t v = 0;
    for (char c : text) {
        if (!IsDigit(c))
            return false;
        v = v * 10 + (c - '0');
        if (v > max)
            return false;
    }
    out = v;
    return true;
}

}  // namespace cli
