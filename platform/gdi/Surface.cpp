/*
 * Implements bounds-checked pixel access and the record of changed areas. Set and Fill change
 * pixels and then call MarkDirty, which collects clipped rectangles while tracking is on, until
 * TakeDirty hands them over.
 */
#include "platform/gdi/Surface.h"

#include <algorithm>

namespace {
// Beyond this many dirty rectangles the screen reports their bounds instead.
constexpr std::size_t kMaxDirtyRects = 32;
}  // namespace

// The buffer size uses the members already raised to at least 1, so the count cannot be zero or
// negative.
Surface::Surface(std::int32_t width, std::int32_t height, Pixel fill)
    : m_width(std::max(width, 1)),
      m_height(std::max(height, 1)),
      m_pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), fill)
{
}

Pixel Surface::At(std::int32_t x, std::int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return Row(y)[x];
}

void Surface::Set(std::int32_t x, std::int32_t y, Pixel p)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    Row(y)[x] = p & 0x00FFFFFF;
    MarkDirty({x, y, x + 1, y + 1});
}

void Surface::Fill(Pixel p)
{
    std::fill(m_pixels.begin(), m_pixels.end(), p & 0x00FFFFFF);
    MarkDirty(Bounds());
}

void Surface::MarkDirty(const CRect& r)
{
    if (!m_trackDirty)
        return;
    CRect clipped;
    if (!clipped.IntersectRect(r, Bounds()))
        return;
    m_dirty.Add(clipped);
    // Trades precision for a short list: the bounds may include pixels nobody drew.
    if (m_dirty.Rects().size() > kMaxDirtyRects)
        m_dirty = Region(m_dirty.Bounds());
}

Region Surface::TakeDirty()
{
    Region out;
    // Swapping with an empty region returns the record and resets it in one step.
    std::swap(out, m_dirty);
    return out;
}
