/*
 * Turns a picture into the bytes of an uncompressed 8-bit BMP and saves them. Encode counts the
 * colours, picks the palette, gives each colour in the picture an index and then emits headers,
 * palette and pixel rows. Write calls Encode and puts the bytes on disk through a temporary file.
 */
#include "tools/skingen/PaletteBmp.h"

#include "platform/gdi/Surface.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <unordered_map>

namespace {

// The most entries a one-byte index can reach.
constexpr std::size_t kMaxColours = 256;

// Low byte first, whatever the machine's own order: 7559 is 0x1D87 and goes out as 87 1D. Bits
// above the sixteenth are dropped.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Squared distance over red, green and blue; its largest value, 3 * 255 * 255 = 195075, fits an
// int.
int Distance(Pixel a, Pixel b)
{
    const int dr = int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF);
    const int dg = int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF);
    const int db = int(a & 0xFF) - int(b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

}  // namespace

std::vector<std::uint8_t> PaletteBmp::Encode(const Surface& picture)
{
    // Ordered by colour value, which the stable sort below preserves among colours of equal use.
    std::map<Pixel, std::size_t> counts;
    for (Pixel p : picture.Pixels())
        ++counts[p];
    std::vector<std::pair<Pixel, std::size_t>> byUse(counts.begin(), counts.end());
    std::stable_sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (byUse.size() > kMaxColours)
        byUse.resize(kMaxColours);

    std::vector<Pixel> palette;
    for (const auto& [colour, uses] : byUse)
        palette.push_back(colour);
    // Sorting by value makes an entry's place independent of how often its colour is used.
    std::sort(palette.begin(), palette.end());

    // The search runs once for each distinct colour, not for each pixel. With no pixels the loop
    // doesn't run, so palette[0] is never read from an empty palette.
    std::unordered_map<Pixel, std::uint8_t> index;
    for (const auto& [colour, uses] : counts) {
        std::size_t best = 0;
        int bestDistance = Distance(colour, palette[0]);
        // Stops at an exact match. Only a strictly smaller distance replaces the best, so a tie
        // goes to the lower index.
        for (std::size_t i = 1; i < palette.size() && bestDistance != 0; ++i) {
            const int d = Distance(colour, palette[i]);
            if (d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        index[colour] = std::uint8_t(best);
    }

    const std::uint32_t width = std::uint32_t(picture.Width()), height = std::uint32_t(picture.Height());
    // BMP rows are padded to a multiple of four bytes: a width of 5 gives 8 / 4 * 4 = 8.
    const std::uint32_t stride = (width + 3) / 4 * 4;
    const std::uint32_t paletteBytes = std::uint32_t(palette.size()) * 4;
    // File header, info header and palette; with 256 colours the pixels start at byte 1078.
    const std::uint32_t dataOffset = 14 + 40 + paletteBytes;
    const std::uint32_t imageBytes = stride * height;

    std::vector<std::uint8_t> out;
    out.reserve(dataOffset + imageBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, dataOffset + imageBytes);
    Put32(out, 0);
    Put32(out, dataOffset);
    Put32(out, 40);
    Put32(out, width);
    Put32(out, height);  // bottom-up rows
    Put16(out, 1);
    Put16(out, 8);
    Put32(out, 0);  // uncompressed
    Put32(out, imageBytes);
    Put32(out, 7559);  // 192 dots per inch
    Put32(out, 7559);
    Put32(out, std::uint32_t(palette.size()));
    Put32(out, 0);
    // Palette entries are stored as blue, green, red and a zero byte.
    for (Pixel p : palette) {
        out.push_back(std::uint8_t(p));
        out.push_back(std::uint8_t(p >> 8));
        out.push_back(std::uint8_t(p >> 16));
        out.push_back(0);
    }
    for (std::uint32_t row = 0; row < height; ++row) {
        const Pixel* src = picture.Row(std::int32_t(height - 1 - row));
        for (std::uint32_t x = 0; x < width; ++x)
            out.push_back(index[src[x]]);
        for (std::uint32_t x = width; x < stride; ++x)
            out.push_back(0);
    }
    return out;
}

bool PaletteBmp::Write(const Surface& picture, const std::filesystem::path& path, std::string* error)
{
    const std::vector<std::uint8_t> bytes = Encode(picture);
    const std::filesystem::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Closing flushes the stream, so the test below also catches an error in the last write.
        // The file must be closed before the rename as well.
        out.close();
        if (!out) {
            if (error)
                *error = "cannot write " + temp.string();
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        // The message is built before the removal, which reuses ec and would overwrite the reason.
        // A null error just means no message.
        if (error)
            *error = "cannot rename " + temp.string() + " to " + path.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}
