#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Surface;

// What changed between two screens of the same size: the rows that differ,
// in bands, and the columns that hold every difference. A viewer that shows
// the first screen draws the patch to show the second; the live page
// repaints whole pages every tick but changes a few readouts and the chart.
struct ScreenPatch {
    struct Band {
        std::int32_t y = 0, height = 0;
    };
    std::int32_t x = 0, width = 0;
    std::vector<Band> bands;  // top to bottom, apart from each other

    // Nothing when the screens are equal (or of different sizes, which no
    // patch can bridge).
    static std::optional<ScreenPatch> Between(const Surface& before, const Surface& after);

    std::int32_t Rows() const;
    // The bands of `after` stacked top to bottom, x to x + width, as one
    // PNG; empty when it cannot be encoded.
    std::string EncodePng(const Surface& after) const;
    // "Y:H,Y:H,...": where each stacked band goes on the screen.
    std::string BandsText() const;
};
