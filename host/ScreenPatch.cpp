/*
 * Finds the difference between two screens and packs it for a viewer. Between compares them row by
 * row and collects bands and one shared column range; EncodePng and BandsText then walk the bands
 * in the same order, so the text tells where the picture's rows belong.
 */
#include "host/ScreenPatch.h"

#include "platform/gdi/PngFile.h"
#include "platform/gdi/Surface.h"

#include <algorithm>
#include <cstring>

namespace {

// Rows this close together go into one band: a few unchanged rows cost
// less to send than another band costs to draw.
constexpr std::int32_t kBandGap = 8;

}  // namespace

std::optional<ScreenPatch> ScreenPatch::Between(const Surface& before, const Surface& after)
{
    const std::int32_t w = after.Width(), h = after.Height();
    if (before.Width() != w || before.Height() != h)
        return std::nullopt;
    ScreenPatch patch;
    // Start values outside the screen, so the first differing row sets both.
    std::int32_t left = w, right = -1;
    for (std::int32_t y = 0; y < h; ++y) {
        const Pixel* a = before.Row(y);
        const Pixel* b = after.Row(y);
        if (std::memcmp(a, b, std::size_t(w) * sizeof(Pixel)) == 0)
            continue;
        // The scans have no bounds check: they rely on the comparison above having found a
        // difference in this row.
        std::int32_t first = 0, last = w - 1;
        while (a[first] == b[first])
            ++first;
        while (a[last] == b[last])
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        // With rows 10 and 15 changed, the gap is 15 - 11 = 4, and one band of height 6 covers
        // both. With rows 10 and 20 it is 9, and a second band starts.
        if (!patch.bands.empty() && y - (patch.bands.back().y + patch.bands.back().height) <= kBandGap)
            patch.bands.back().height = y + 1 - patch.bands.back().y;
        else
            patch.bands.push_back({y, 1});
    }
    if (patch.bands.empty())
        return std::nullopt;
    // right is the last changed column itself, hence the 1.
    patch.x = left;
    patch.width = right + 1 - left;
    return patch;
}

std::int32_t ScreenPatch::Rows() const
{
    std::int32_t rows = 0;
    for (const Band& b : bands)
        rows += b.height;
    return rows;
}

std::string ScreenPatch::EncodePng(const Surface& after) const
{
    // Expects the same `after` that Between was given, since the bands and columns are not checked
    // against its size.
    Surface stacked(width, Rows());
    std::int32_t row = 0;
    for (const Band& b : bands)
        for (std::int32_t y = b.y; y < b.y + b.height; ++y, ++row)
            std::memcpy(stacked.Row(row), after.Row(y) + x, std::size_t(width) * sizeof(Pixel));
    std::vector<std::uint8_t> png;
    if (!PngFile::EncodeFast(stacked, png, nullptr))
        return {};
    return std::string(png.begin(), png.end());
}

std::string ScreenPatch::BandsText() const
{
    std::string text;
    for (const Band& b : bands) {
        if (!text.empty())
            text += ',';
        text += std::to_string(b.y) + ':' + std::to_string(b.height);
    }
    return text;
}
