#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr std::size_t LF_FACESIZE = 32;

// A logical font: what the meter asks for. Value-initialise it (LOGFONT lf{})
// and set the fields that matter; zero means "don't care" everywhere.
struct LOGFONT {
    // < 0: character height (em size) in pixels; > 0: cell height
    // (ascent + descent) in pixels; 0: a default size.
    std::int32_t lfHeight;
    std::int32_t lfWidth;
    std::int32_t lfEscapement;
    std::int32_t lfOrientation;
    std::int32_t lfWeight;  // FW_*; 600 and above select the bold face
    std::uint8_t lfItalic;
    std::uint8_t lfUnderline;
    std::uint8_t lfStrikeOut;
    std::uint8_t lfCharSet;
    std::uint8_t lfOutPrecision;
    std::uint8_t lfClipPrecision;
    std::uint8_t lfQuality;
    std::uint8_t lfPitchAndFamily;  // pitch | FF_* family
    char lfFaceName[LF_FACESIZE];   // NUL-terminated; longer names are cut

    void SetFaceName(std::string_view face)
    {
        std::size_t n = face.size() < LF_FACESIZE - 1 ? face.size() : LF_FACESIZE - 1;
        for (std::size_t i = 0; i < n; ++i)
            lfFaceName[i] = face[i];
        for (std::size_t i = n; i < LF_FACESIZE; ++i)
            lfFaceName[i] = '\0';
    }
    std::string_view FaceName() const
    {
        std::size_t n = 0;
        while (n < LF_FACESIZE && lfFaceName[n] != '\0')
            ++n;
        return {lfFaceName, n};
    }
};
