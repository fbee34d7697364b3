/*
 * Holds a pixel position that Offset shifts in place and that + and - combine by component into a
 * new point, all usable in constant expressions.
 */
#pragma once

#include <cstdint>

// A point in pixels; y grows downwards.
class CPoint {
public:
    constexpr CPoint() = default;
    constexpr CPoint(std::int32_t px, std::int32_t py) : x(px), y(py) {}

    constexpr void Offset(std::int32_t dx, std::int32_t dy)
    {
        x += dx;
        y += dy;
    }
    constexpr CPoint operator+(CPoint o) const { return {x + o.x, y + o.y}; }
    constexpr CPoint operator-(CPoint o) const { return {x - o.x, y - o.y}; }
    constexpr bool operator==(const CPoint&) const = default;

    std::int32_t x = 0;
    std::int32_t y = 0;
};
