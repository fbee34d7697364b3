#pragma once

#include <cstdint>

// A width and height in pixels.
class CSize {
public:
    constexpr CSize() = default;
    constexpr CSize(std::int32_t w, std::int32_t h) : cx(w), cy(h) {}

    constexpr bool operator==(const CSize&) const = default;

    std::int32_t cx = 0;
    std::int32_t cy = 0;
};
