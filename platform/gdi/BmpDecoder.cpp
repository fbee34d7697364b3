/*
 * Turns the bytes of a palette BMP into an XRGB surface, checking header fields, palette and pixel
 * range against the file size first. Each check bounds the reads and sums that follow it, so the
 * tests must stay ahead of the values they guard. The surface is allocated once the file is known
 * to hold every row, but a colour index outside the palette still abandons it midway.
 */
#include "platform/gdi/BmpDecoder.h"

#include "platform/gdi/Surface.h"
#include "platform/kernel/LittleEndian.h"

#include <array>
#include <cstdlib>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kMinInfoHeaderSize = 40;

std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) { return le::LoadU16(b.data() + at); }

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) { return le::LoadU32(b.data() + at); }

std::shared_ptr<Surface> Fail(std::string* error, std::string what)
{
    if (error)
        *error = std::move(what);
    return nullptr;
}

}  // namespace

std::shared_ptr<Surface> BmpDecoder::Decode(std::span<const std::uint8_t> file, std::string* error)
{
    const std::size_t size = file.size();
    // 18 bytes cover the file header and the info header's own size field at offsets 14 to 17.
    if (size < kFileHeaderSize + 4)
        return Fail(error, "truncated BMP: " + std::to_string(size) + " bytes, shorter than its headers");
    if (file[0] != 'B' || file[1] != 'M')
        return Fail(error, "not a BMP file: no 'BM' signature");
    const std::uint32_t dataOffset = U32(file, 10);
    const std::uint32_t infoSize = U32(file, 14);
    if (infoSize < kMinInfoHeaderSize)
        return Fail(error,
                    "bad BMP header: info header of " + std::to_string(infoSize) + " bytes (40 or more expected)");
    // With the 40-byte minimum this guarantees 54 bytes, enough for the fixed fields below, which
    // end with the colour count at offsets 46 to 49.
    if (kFileHeaderSize + infoSize > size)
        return Fail(error, "truncated BMP: the info header is cut off");

    const auto width = static_cast<std::int32_t>(U32(file, 18));
    const auto rawHeight = static_cast<std::int32_t>(U32(file, 22));
    const std::uint16_t planes = U16(file, 26);
    const std::uint16_t bits = U16(file, 28);
    const std::uint32_t compression = U32(file, 30);
    const std::uint32_t colorsUsed = U32(file, 46);

    if (planes != 1)
        return Fail(error, "bad BMP header: " + std::to_string(planes) + " planes (1 expected)");
    if (bits != 8)
        return Fail(error,
                    "unsupported BMP bit depth " + std::to_string(bits) + " (only 8-bit palette bitmaps are read)");
    if (compression != 0)
        return Fail(error,
                    "unsupported BMP compression " + std::to_string(compression) +
                        " (only uncompressed bitmaps are read)");
    // A negative height marks rows stored top-down. Limiting it to -8192 before std::abs also
    // keeps out the lowest int32, whose absolute value does not fit.
    if (width <= 0 || width > kMaxSide || rawHeight == 0 || rawHeight < -kMaxSide || rawHeight > kMaxSide)
        return Fail(error, "bad BMP header: size " + std::to_string(width) + " x " + std::to_string(rawHeight));
    const bool topDown = rawHeight < 0;
    const std::int32_t height = std::abs(rawHeight);

    if (colorsUsed > 256)
        return Fail(error, "bad BMP header: " + std::to_string(colorsUsed) + " palette colours (256 at most)");
    const std::uint32_t colors = colorsUsed == 0 ? 256 : colorsUsed;
    // The palette follows the info header, whatever its length. A 40-byte header puts it at offset
    // 54, and 256 colours then end at 1078.
    const std::size_t paletteAt = kFileHeaderSize + infoSize;
    const std::size_t paletteEnd = paletteAt + std::size_t(colors) * 4;
    if (paletteEnd > size)
        return Fail(error, "truncated BMP: the palette is cut off");
    // A gap before the pixels is accepted, an overlap with the palette is not. The upper limit
    // also keeps the unsigned size - dataOffset below from wrapping.
    if (dataOffset < paletteEnd || dataOffset > size)
        return Fail(error,
                    "bad BMP header: pixel data offset " + std::to_string(dataOffset) +
                        " outside the file's pixel area");

    // Rows are padded to a multiple of four bytes: width 5 gives 8 / 4 * 4 = 8.
    const std::size_t stride = (std::size_t(width) + 3) / 4 * 4;
    const std::size_t needed = stride * std::size_t(height);
    if (size - dataOffset < needed)
        return Fail(error,
                    "truncated BMP: " + std::to_string(size - dataOffset) + " bytes of pixel data, " +
                        std::to_string(needed) + " needed for " + std::to_string(width) + " x " +
                        std::to_string(height));

    std::array<Pixel, 256> palette{};
    for (std::uint32_t i = 0; i < colors; ++i) {
        const std::size_t at = paletteAt + std::size_t(i) * 4;  // blue, green, red, unused
        palette[i] = (Pixel(file[at + 2]) << 16) | (Pixel(file[at + 1]) << 8) | Pixel(file[at]);
    }

    auto surface = std::make_shared<Surface>(width, height);
    for (std::int32_t row = 0; row < height; ++row) {
        // The first row of a bottom-up file is the lowest line: with height 10 it lands at y = 9.
        const std::int32_t y = topDown ? row : height - 1 - row;
        const std::uint8_t* src = file.data() + dataOffset + stride * std::size_t(row);
        Pixel* dst = surface->Row(y);
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint8_t index = src[x];
            // Entries past colors are zero, so without this test a bad index would quietly become
            // black.
            if (index >= colors)
                return Fail(error,
                            "damaged BMP: pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") uses colour " +
                                std::to_string(index) + " of a " + std::to_string(colors) + "-colour palette");
            dst[x] = palette[index];
        }
    }
    return surface;
}
