#include "formats/NumberText.h"

#include <charconv>

namespace formats {

void AppendGeneral(std::string& out, double v, int digits)
{
    // The longest form, "-2.2250738585072014e-308", has 24 characters.
    char buf[40];
    auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
    out.append(buf, result.ptr);
}

std::string General(double v, int digits)
{
    std::string out;
    AppendGeneral(out, v, digits);
    return out;
}

}  // namespace formats
