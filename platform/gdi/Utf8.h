#pragma once

#include <string>
#include <string_view>

// Text is UTF-8 inside the program; drawing works on code points.
class Utf8 {
public:
    // Malformed sequences become U+FFFD, one per bad byte.
    static std::u32string Decode(std::string_view text);
};
