#pragma once

#include <cstdint>
#include <span>

// The font files built into the program.
class EmbeddedFonts {
public:
    enum class File { Tahoma, TahomaBold, Sans, SansBold };

    // Empty when the file was not available at build time (only the bold
    // Tahoma is optional; it is then made bold from the regular outlines).
    static std::span<const std::uint8_t> Data(File file);
};
