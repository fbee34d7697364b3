#pragma once

#include <cstdint>
#include <vector>

// Writes small 8-bit palette BMP files for the decoder tests; the fields
// can be set to wrong values to make damaged files.
struct BmpBuilder {
    std::int32_t width = 3;
    std::int32_t height = 2;  // negative: top-down rows
    std::uint16_t bits = 8;
    std::uint16_t planes = 1;
    std::uint32_t compression = 0;
    std::uint32_t infoSize = 40;
    std::uint32_t colorsUsed = 4;  // 0: 256
    // Palette as 0x00RRGGBB.
    std::vector<std::uint32_t> palette{0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    // Indices, top row first, width x |height|.
    std::vector<std::uint8_t> indices{1, 2, 3, 0, 1, 2};

    std::vector<std::uint8_t> Build() const;
};
