/*
 * Draws lines, rectangles, single pixels and surface copies onto m_target. Points and rectangles
 * arrive relative to m_origin; they are shifted to device coordinates just before a short-lived
 * SurfacePainter, built with m_clip, writes them. MoveTo, LineTo and Rectangle share m_position
 * and m_dashPhase, so the result of a line depends on the calls made before it. The rectangle
 * fills and frames all end in FillSolidRect, which treats right and bottom as exclusive.
 */
#include "platform/gdi/DC.h"

#include "platform/gdi/Surface.h"
#include "platform/gdi/SurfacePainter.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Dotted: 3 pixels on, 3 off; dashed: 18 on, 6 off. Both are cosmetic
// patterns in pixels, restarted by MoveTo.
constexpr int kDotOn = 3, kDotPeriod = 6;
constexpr int kDashOn = 18, kDashPeriod = 24;

}  // namespace

CPoint CDC::MoveTo(int x, int y)
{
    const CPoint previous = m_position;
    m_position = {x, y};
    m_dashPhase = 0;
    return previous;
}

// The position moves even when DrawLine paints nothing, for example with a PS_NULL pen, so a chain
// of calls keeps its shape.
bool CDC::LineTo(int x, int y)
{
    if (!m_target)
        return false;
    DrawLine(m_position.x, m_position.y, x, y);
    m_position = {x, y};
    return true;
}

// Takes device coordinates, with m_origin already added, and relies on DrawLine having checked
// Drawable() before m_target is dereferenced. Only solid pens use the width; dotted and dashed
// ones plot single pixels.
void CDC::PlotPenPoint(int x, int y)
{
    SurfacePainter painter(*m_target, m_clip);
    const Pixel p = ColorToPixel(m_penColor);
    if (m_penStyle == PS_SOLID && m_penWidth > 1) {
        // The square is centred for odd widths: width 3 at x = 10 covers 9 to 11. For even widths
        // the extra pixel falls left and above: width 2 covers 9 and 10.
        const int half = m_penWidth / 2;
        painter.Fill({x - half, y - half, x - half + m_penWidth, y - half + m_penWidth}, p);
    } else {
        painter.Plot(x, y, p);
    }
}

void CDC::DrawLine(int x0, int y0, int x1, int y1)
{
    if (m_penStyle == PS_NULL || !Drawable())
        return;
    x0 += m_origin.x;
    x1 += m_origin.x;
    y0 += m_origin.y;
    y1 += m_origin.y;
    // Bresenham over every point but the last.
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // One point is plotted per step along the longer axis. From (0,0) to (4,2), err starts at 2
    // and the points are (0,0), (1,0), (2,1) and (3,1). The end is left for the next line to plot,
    // and a zero-length line draws nothing.
    const int steps = std::max(dx, dy);
    int err = (dx > dy ? dx : -dy) / 2;
    int x = x0, y = y0;
    for (int i = 0; i < steps; ++i) {
        bool on = true;
        if (m_penStyle == PS_DOT)
            on = m_dashPhase % kDotPeriod < kDotOn;
        else if (m_penStyle == PS_DASH)
            on = m_dashPhase % kDashPeriod < kDashOn;
        // Gaps count as well, and the phase carries over from one LineTo to the next, so a pattern
        // runs on around corners.
        ++m_dashPhase;
        if (on)
            PlotPenPoint(x, y);
        // Both tests need the error as it was before this step, because the first branch changes
        // err.
        const int e = err;
        if (e > -dx) {
            err -= dy;
            x += sx;
        }
        if (e < dy) {
            err += dx;
            y += sy;
        }
    }
}

void CDC::FillSolidRect(const CRect& rect, COLORREF color)
{
    if (!Drawable())
        return;
    SurfacePainter(*m_target, m_clip).Fill(ToDevice(rect), ColorToPixel(color));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    FillSolidRect(CRect(x, y, x + cx, y + cy), color);
}

void CDC::FillRect(const CRect* rect, CBrush* brush)
{
    if (!rect || !brush || !brush->GetSafeHandle() || brush->IsHollow())
        return;
    FillSolidRect(*rect, brush->Color());
}

void CDC::FrameRect(const CRect* rect, CBrush* brush)
{
    if (!rect || !brush || !brush->GetSafeHandle() || brush->IsHollow() || rect->IsRectEmpty())
        return;
    const CRect& r = *rect;
    const COLORREF c = brush->Color();
    // The four one-pixel strips lie inside the rectangle and overlap at the corners, which is
    // harmless as they share one colour.
    FillSolidRect(CRect(r.left, r.top, r.right, r.top + 1), c);
    FillSolidRect(CRect(r.left, r.bottom - 1, r.right, r.bottom), c);
    FillSolidRect(CRect(r.left, r.top, r.left + 1, r.bottom), c);
    FillSolidRect(CRect(r.right - 1, r.top, r.right, r.bottom), c);
}

void CDC::Draw3dRect(const CRect& rect, COLORREF topLeft, COLORREF bottomRight)
{
    const int x = rect.left, y = rect.top, cx = rect.Width(), cy = rect.Height();
    // The top and left strips stop one pixel short, so the top-right and bottom-left corners take
    // bottomRight. For a 10 by 6 rectangle at (0,0), the top strip covers x 0 to 8 and the right
    // one is column 9.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

bool CDC::Rectangle(int left, int top, int right, int bottom)
{
    if (!m_target)
        return false;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    if (m_penStyle == PS_NULL) {
        // Without an outline the filled area is one pixel smaller each way.
        if (!m_brushHollow)
            FillSolidRect(CRect(left, top, right - 1, bottom - 1), m_brushColor);
        return true;
    }
    if (!m_brushHollow)
        FillSolidRect(CRect(left + 1, top + 1, right - 1, bottom - 1), m_brushColor);
    // LineTo moves the position, so it is put back afterwards. Each side omits its last pixel and
    // the next side starts there: a 4 by 3 rectangle plots 3 + 2 + 3 + 2 = 10 points, each once.
    const CPoint saved = m_position;
    MoveTo(left, top);
    LineTo(right - 1, top);
    LineTo(right - 1, bottom - 1);
    LineTo(left, bottom - 1);
    LineTo(left, top);
    m_position = saved;
    return true;
}

void CDC::InvertRect(const CRect& rect)
{
    if (!Drawable())
        return;
    SurfacePainter(*m_target, m_clip).Invert(ToDevice(rect));
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    if (!m_target || !PtVisible(x, y))
        return CLR_INVALID;
    SurfacePainter(*m_target, m_clip).Plot(x + m_origin.x, y + m_origin.y, ColorToPixel(color));
    // This is the requested colour without its top byte, not a value read back from the surface.
    return color & 0x00FFFFFF;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    if (!m_target || !PtVisible(x, y))
        return CLR_INVALID;
    return PixelToColor(m_target->At(x + m_origin.x, y + m_origin.y));
}

bool CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, std::uint32_t rop)
{
    if (!m_target)
        return false;
    if (rop != SRCCOPY && rop != SRCPAINT && rop != SRCAND && rop != BLACKNESS && rop != WHITENESS)
        return false;
    if (width <= 0 || height <= 0)
        return true;
    CRect dst = ToDevice({x, y, x + width, y + height});
    // These two need no source, so they are handled before src is checked and src may be null.
    if (rop == BLACKNESS || rop == WHITENESS) {
        if (Drawable())
            SurfacePainter(*m_target, m_clip).Fill(dst, rop == BLACKNESS ? 0x000000 : 0xFFFFFF);
        return true;
    }
    if (!src || !src->m_target)
        return false;
    // Only the part of the source rectangle that lies on the source is copied.
    CRect from{xSrc + src->m_origin.x, ySrc + src->m_origin.y, 0, 0};
    from.right = from.left + width;
    from.bottom = from.top + height;
    CRect on;
    if (!on.IntersectRect(from, src->m_target->Bounds()))
        return true;
    // Whatever was cut from the source's left or top shifts the destination equally. With
    // from.left = -3 and width 10, the copy starts at source column 0, dst.left grows by 3 and 7
    // columns remain.
    dst.left += on.left - from.left;
    dst.top += on.top - from.top;
    dst.right = dst.left + on.Width();
    dst.bottom = dst.top + on.Height();
    // And only the part of the destination that lies on the target.
    CRect inside;
    if (!inside.IntersectRect(dst, m_target->Bounds()))
        return true;
    // The source start follows the destination cut: if dst.left is -2, on.left grows by 2. Only
    // the top-left of on is used from here; inside gives the size.
    on.left += inside.left - dst.left;
    on.top += inside.top - dst.top;
    if (Drawable())
        SurfacePainter(*m_target, m_clip).Blit(inside, *src->m_target, on.TopLeft(), rop);
    return true;
}
