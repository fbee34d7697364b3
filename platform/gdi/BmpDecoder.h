#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class Surface;

// Decodes an uncompressed 8-bit palette BMP file (bottom-up or top-down rows,
// any info header of 40 bytes or more). Anything else, and any damage, is
// refused with a message saying what is wrong.
class BmpDecoder {
public:
    static std::shared_ptr<Surface> Decode(std::span<const std::uint8_t> file, std::string* error);

    // Largest width or height accepted, so a damaged header cannot ask for
    // gigabytes.
    static constexpr std::int32_t kMaxSide = 8192;
};
