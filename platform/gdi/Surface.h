#pragma once

#include "platform/gdi/Color.h"
#include "platform/gdi/Rect.h"
#include "platform/gdi/Region.h"

#include <cstdint>
#include <vector>

// A 32-bit XRGB pixel buffer: the storage of a bitmap or of the screen.
// Rows are stored top to bottom without padding.
class Surface {
public:
    // Sizes below 1 give a 1 x 1 surface, as a bitmap cannot be empty.
    Surface(std::int32_t width, std::int32_t height, Pixel fill = 0);

    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    CRect Bounds() const { return {0, 0, m_width, m_height}; }

    Pixel* Row(std::int32_t y) { return m_pixels.data() + std::size_t(y) * std::size_t(m_width); }
    const Pixel* Row(std::int32_t y) const { return m_pixels.data() + std::size_t(y) * std::size_t(m_width); }
    // The pixel at (x, y); 0 outside the surface.
    Pixel At(std::int32_t x, std::int32_t y) const;
    void Set(std::int32_t x, std::int32_t y, Pixel p);
    void Fill(Pixel p);
    const std::vector<Pixel>& Pixels() const { return m_pixels; }

    // The screen keeps the area drawn since the last frame was presented;
    // every drawing operation of a device context reports what it touched.
    void SetTrackDirty(bool on) { m_trackDirty = on; }
    bool TracksDirty() const { return m_trackDirty; }
    void MarkDirty(const CRect& r);
    // The area drawn since the previous call, then forgets it.
    Region TakeDirty();

private:
    std::int32_t m_width;
    std::int32_t m_height;
    std::vector<Pixel> m_pixels;
    bool m_trackDirty = false;
    Region m_dirty;
};
