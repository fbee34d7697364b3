#pragma once

#include <cstdint>

// A 24-bit colour as the meter writes it: 0x00BBGGRR.
using COLORREF = std::uint32_t;

constexpr COLORREF RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr std::uint8_t GetRValue(COLORREF c) { return std::uint8_t(c & 0xFF); }
constexpr std::uint8_t GetGValue(COLORREF c) { return std::uint8_t((c >> 8) & 0xFF); }
constexpr std::uint8_t GetBValue(COLORREF c) { return std::uint8_t((c >> 16) & 0xFF); }

// Pixels of every surface are 32-bit XRGB: 0x00RRGGBB, the top byte always 0.
using Pixel = std::uint32_t;

constexpr Pixel ColorToPixel(COLORREF c)
{
    return (Pixel(GetRValue(c)) << 16) | (Pixel(GetGValue(c)) << 8) | Pixel(GetBValue(c));
}
constexpr COLORREF PixelToColor(Pixel p) { return RGB(std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)); }

// What GetPixel answers outside the drawable area.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
