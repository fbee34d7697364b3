#pragma once

#include "platform/gdi/Color.h"
#include "platform/gdi/Glyph.h"
#include "platform/gdi/Rect.h"
#include "platform/gdi/Region.h"

#include <cstdint>

class Surface;

// The pixel work of a device context, in surface coordinates, cut to a clip
// region that already lies inside the surface. Reports what it touches to
// the surface's dirty area.
class SurfacePainter {
public:
    SurfacePainter(Surface& target, const Region& clip) : m_target(target), m_clip(clip) {}

    void Fill(const CRect& r, Pixel p);
    void Invert(const CRect& r);
    void Plot(std::int32_t x, std::int32_t y, Pixel p);
    // Copies src's pixels from srcOrigin over dst (both already inside their
    // surfaces) with SRCCOPY, SRCPAINT or SRCAND.
    void Blit(const CRect& dst, const Surface& src, CPoint srcOrigin, std::uint32_t rop);
    // Blends a glyph's coverage in colour p with its top-left at (x, y).
    void DrawGlyph(std::int32_t x, std::int32_t y, const Glyph& g, Pixel p);

private:
    template <typename RowOp> void ForEachSpan(const CRect& r, RowOp op);

    Surface& m_target;
    const Region& m_clip;
};
