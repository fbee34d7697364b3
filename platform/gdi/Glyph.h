#pragma once

#include <cstdint>
#include <vector>

// One rendered glyph: an 8-bit coverage map placed relative to the pen
// position on the baseline.
struct Glyph {
    std::int32_t left = 0;  // from the pen position to the first column
    std::int32_t top = 0;   // from the baseline up to the first row
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t advance = 0;            // whole pixels, as the handheld lays text out
    std::vector<std::uint8_t> coverage;  // width x height, 0 = none, 255 = full
};
