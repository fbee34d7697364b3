#pragma once

#include <cstdint>

// Metrics of the font selected into a device context, in pixels.
struct TEXTMETRIC {
    std::int32_t tmHeight;           // ascent + descent: the height of a line of text
    std::int32_t tmAscent;           // baseline to the top of the cell
    std::int32_t tmDescent;          // baseline to the bottom of the cell
    std::int32_t tmInternalLeading;  // tmHeight minus the character (em) height
    std::int32_t tmExternalLeading;  // extra space the font suggests between lines
    std::int32_t tmAveCharWidth;     // the font's average character width
    std::int32_t tmMaxCharWidth;
    std::int32_t tmWeight;
    std::uint8_t tmItalic;
    std::uint8_t tmPitchAndFamily;
};
