/*
 * Lays out a palette BMP in one zeroed buffer: a 14-byte file header, an info header of infoSize
 * bytes, the palette and the padded rows. Header fields are copied as set, even where they
 * contradict each other, and those never written stay 0.
 */
#include "BmpBuilder.h"

#include <cstdlib>

namespace {
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}
}  // namespace

std::vector<std::uint8_t> BmpBuilder::Build() const
{
    const std::size_t rows = std::size_t(std::abs(height));
    // Rounds the row up to a multiple of four bytes: width 3 gives 4, width 5 gives 8.
    const std::size_t stride = (std::size_t(width > 0 ? width : 0) + 3) / 4 * 4;
    const std::size_t paletteAt = 14 + infoSize;
    const std::size_t dataAt = paletteAt + palette.size() * 4;
    std::vector<std::uint8_t> b(dataAt + stride * rows, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, std::uint32_t(b.size()));
    Put32(b, 10, std::uint32_t(dataAt));
    Put32(b, 14, infoSize);
    Put32(b, 18, std::uint32_t(width));
    Put32(b, 22, std::uint32_t(height));
    Put16(b, 26, planes);
    Put16(b, 28, bits);
    Put32(b, 30, compression);
    Put32(b, 34, std::uint32_t(stride * rows));
    Put32(b, 46, colorsUsed);
    // Follows the header fields because an infoSize of 12 puts the palette at byte 26, on top of
    // the fields from planes onwards.
    for (std::size_t i = 0; i < palette.size(); ++i) {
        b[paletteAt + 4 * i] = std::uint8_t(palette[i]);
        b[paletteAt + 4 * i + 1] = std::uint8_t(palette[i] >> 8);
        b[paletteAt + 4 * i + 2] = std::uint8_t(palette[i] >> 16);
    }
    for (std::size_t r = 0; r < rows; ++r) {
        // Bottom-up files store the bottom row first.
        const std::size_t fileRow = height > 0 ? rows - 1 - r : r;
        for (std::size_t x = 0; x < std::size_t(width); ++x) {
            const std::size_t i = r * std::size_t(width) + x;
            b[dataAt + fileRow * stride + x] = i < indices.size() ? indices[i] : 0;
        }
    }
    return b;
}
