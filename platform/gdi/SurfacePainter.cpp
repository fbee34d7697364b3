/*
 * Draws into a surface through a clip region. Fill, Invert, Blit and DrawGlyph hand a rectangle
 * and a row operation to ForEachSpan, which calls the operation for the visible part of each row
 * and then reports the touched area. Row access is unchecked, so the clip must lie inside the
 * surface. The clip's rectangles must not overlap, or Invert and the blending steps would hit a
 * pixel twice.
 */
#include "platform/gdi/SurfacePainter.h"

#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/Surface.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Calls op(y, x0, x1) with x1 excluded, so operations need no clipping of their own.
template <typename RowOp> void SurfacePainter::ForEachSpan(const CRect& r, RowOp op)
{
    CRect part;
    CRect touched;
    for (const CRect& c : m_clip.Rects()) {
        if (!part.IntersectRect(r, c))
            continue;
        for (std::int32_t y = part.top; y < part.bottom; ++y)
            op(y, part.left, part.right);
        // One bounding rectangle is reported per call. It can cover gaps: parts at columns 0 to 10
        // and 90 to 100 are marked as 0 to 100.
        touched.UnionRect(touched, part);
    }
    if (!touched.IsRectEmpty())
        m_target.MarkDirty(touched);
}

void SurfacePainter::Fill(const CRect& r, Pixel p)
{
    ForEachSpan(r, [&](std::int32_t y, std::int32_t x0, std::int32_t x1) {
        Pixel* row = m_target.Row(y);
        std::fill(row + x0, row + x1, p);
    });
}

void SurfacePainter::Invert(const CRect& r)
{
    // XOR flips the colour bits and leaves the top byte alone, so inverting the same area twice
    // restores it.
    ForEachSpan(r, [&](std::int32_t y, std::int32_t x0, std::int32_t x1) {
        Pixel* row = m_target.Row(y);
        for (std::int32_t x = x0; x < x1; ++x)
            row[x] ^= 0x00FFFFFF;
    });
}

void SurfacePainter::Plot(std::int32_t x, std::int32_t y, Pixel p)
{
    if (!m_clip.Contains({x, y}))
        return;
    m_target.Row(y)[x] = p;
    m_target.MarkDirty({x, y, x + 1, y + 1});
}

void SurfacePainter::Blit(const CRect& dst, const Surface& src, CPoint srcOrigin, std::uint32_t rop)
{
    // A copy within one surface reads from a snapshot, so overlapping
    // source and destination never read pixels already written.
    std::vector<Pixel> snapshot;
    const Surface* from = &src;
    std::int32_t snapStride = 0;
    const bool same = &src == &m_target;
    // The whole destination size is copied before clipping, so the source rectangle must lie
    // inside the surface even where the clip hides it.
    if (same) {
        snapStride = dst.Width();
        snapshot.resize(std::size_t(dst.Width()) * std::size_t(dst.Height()));
        for (std::int32_t y = 0; y < dst.Height(); ++y)
            std::memcpy(snapshot.data() + std::size_t(y) * std::size_t(snapStride),
                        src.Row(srcOrigin.y + y) + srcOrigin.x, std::size_t(snapStride) * sizeof(Pixel));
    }
    // Maps a destination pixel to its source by the offset from dst's corner, so clipped spans
    // stay aligned: with dst.left 10 and srcOrigin.x 3, column 15 reads column 8.
    auto source = [&](std::int32_t y, std::int32_t x) -> const Pixel* {
        const std::int32_t sy = y - dst.top;
        const std::int32_t sx = x - dst.left;
        if (same)
            return snapshot.data() + std::size_t(sy) * std::size_t(snapStride) + std::size_t(sx);
        return from->Row(srcOrigin.y + sy) + srcOrigin.x + sx;
    };
    ForEachSpan(dst, [&](std::int32_t y, std::int32_t x0, std::int32_t x1) {
        Pixel* d = m_target.Row(y) + x0;
        const Pixel* s = source(y, x0);
        const std::int32_t n = x1 - x0;
        if (rop == SRCPAINT) {
            for (std::int32_t i = 0; i < n; ++i)
                d[i] |= s[i];
        } else if (rop == SRCAND) {
            for (std::int32_t i = 0; i < n; ++i)
                d[i] &= s[i];
        } else {
            // Any other rop value is treated as a plain copy. memcpy is allowed because the
            // snapshot keeps source and destination apart.
            std::memcpy(d, s, std::size_t(n) * sizeof(Pixel));
        }
    });
}

void SurfacePainter::DrawGlyph(std::int32_t x, std::int32_t y, const Glyph& g, Pixel p)
{
    if (g.width <= 0 || g.height <= 0)
        return;
    const CRect box{x, y, x + g.width, y + g.height};
    const std::uint32_t sr = (p >> 16) & 0xFF, sg = (p >> 8) & 0xFF, sb = p & 0xFF;
    ForEachSpan(box, [&](std::int32_t row, std::int32_t x0, std::int32_t x1) {
        Pixel* d = m_target.Row(row);
        // Coverage holds one byte per pixel in rows of g.width; row and px are surface
        // coordinates, so the glyph's origin is subtracted.
        const std::uint8_t* cov = g.coverage.data() + std::size_t(row - y) * std::size_t(g.width);
        for (std::int32_t px = x0; px < x1; ++px) {
            const std::uint32_t a = cov[px - x];
            // Zero coverage leaves the pixel alone and 255 stores the colour directly; only edge
            // pixels pay for blending.
            if (a == 0)
                continue;
            if (a == 255) {
                d[px] = p;
                continue;
            }
            const Pixel q = d[px];
            const std::uint32_t ia = 255 - a;
            // Weighted mean of both colours, where 127 rounds to nearest: colour 200 at coverage
            // 100 over 50 gives 27877 / 255 = 109, while plain truncation would give 108.
            const std::uint32_t r = (sr * a + ((q >> 16) & 0xFF) * ia + 127) / 255;
            const std::uint32_t gg = (sg * a + ((q >> 8) & 0xFF) * ia + 127) / 255;
            const std::uint32_t b = (sb * a + (q & 0xFF) * ia + 127) / 255;
            d[px] = (r << 16) | (gg << 8) | b;
        }
    });
}
