/*
 * Draws shapes and text into one in-memory surface by two routes. Fills, straight lines and text
 * go through a device context that has the surface's bitmap selected, while rounded and free
 * shapes go through Cover, which samples a point test and blends into the surface directly. Both
 * act on the same pixels, so calls may be mixed freely and the later one lies on top. Point tests
 * work in eighths of a pixel, and fonts are created on first use and then reused.
 */
#include "tools/skingen/SkinCanvas.h"

#include "platform/gdi/Surface.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// Four by four samples a pixel; sample centres in eighths of a pixel.
constexpr int kSub = 4;

int Clamp255(int v) { return std::clamp(v, 0, 255); }

}  // namespace

// The surface is created already filled with the background, then attached to the bitmap, which is
// selected into the context. That order has to be complete before drawing starts. Transparent mode
// keeps text from painting a box behind its letters.
SkinCanvas::SkinCanvas(int width, int height, COLORREF background)
    : m_surface(std::make_shared<Surface>(width, height, ColorToPixel(background)))
{
    m_bitmap.Attach(m_surface);
    m_dc.CreateCompatibleDC(nullptr);
    m_dc.SelectObject(&m_bitmap);
    m_dc.SetBkMode(TRANSPARENT);
}

int SkinCanvas::Width() const { return m_surface->Width(); }
int SkinCanvas::Height() const { return m_surface->Height(); }

// Adds delta to each channel and stops at the ends of the range: 214 + 48 becomes 255, not a
// wrapped 6.
COLORREF SkinCanvas::Shade(COLORREF c, int delta)
{
    return RGB(std::uint8_t(Clamp255(GetRValue(c) + delta)), std::uint8_t(Clamp255(GetGValue(c) + delta)),
               std::uint8_t(Clamp255(GetBValue(c) + delta)));
}

void SkinCanvas::Fill(const CRect& r, COLORREF color) { m_dc.FillSolidRect(r, color); }

// Coverage counts the samples that hit, out of 16. Pixels off the canvas are skipped, so a shape
// may overhang its edges.
void SkinCanvas::Blend(int x, int y, COLORREF color, int coverage16)
{
    if (coverage16 <= 0 || x < 0 || y < 0 || x >= Width() || y >= Height())
        return;
    const Pixel fg = ColorToPixel(color);
    if (coverage16 >= kSub * kSub) {
        m_surface->Set(x, y, fg);
        return;
    }
    const Pixel bg = m_surface->At(x, y);
    auto mix = [&](int shift) {
        const int f = int((fg >> shift) & 0xFF), b = int((bg >> shift) & 0xFF);
        // The 8 rounds to the nearest value. Background 100, colour 200 and coverage 4 give (1200
        // + 800 + 8) / 16 = 125.
        return Pixel((b * (16 - coverage16) + f * coverage16 + 8) / 16) << shift;
    };
    m_surface->Set(x, y, mix(16) | mix(8) | mix(0));
}

// Visits only pixels inside bounds, so a shape that reaches further is cut off there.
template <typename Inside> void SkinCanvas::Cover(const CRect& bounds, COLORREF color, Inside inside)
{
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        for (int x = bounds.left; x < bounds.right; ++x) {
            int hits = 0;
            // Pixel 2 is sampled at 17, 19, 21 and 23 eighths. The positions are odd, so a sample
            // never lies exactly on a whole-pixel edge.
            for (int j = 0; j < kSub; ++j) {
                for (int i = 0; i < kSub; ++i) {
                    // Sample centres at 1/8, 3/8, 5/8 and 7/8 of the pixel.
                    if (inside(x * kEighths + 2 * i + 1, y * kEighths + 2 * j + 1))
                        ++hits;
                }
            }
            Blend(x, y, color, hits);
        }
    }
}

void SkinCanvas::RoundRect(const CRect& r, int radius, COLORREF color)
{
    if (r.IsRectEmpty())
        return;
    // Capped at half the shorter side, since the clamps below need their lower limit not to exceed
    // the upper. A radius of 6 on a box 8 high becomes 4.
    radius = std::min({radius, r.Width() / 2, r.Height() / 2});
    const int l = r.left * kEighths, t = r.top * kEighths, rr = r.right * kEighths, b = r.bottom * kEighths;
    const int rad = radius * kEighths;
    Cover(r, color, [=](int px, int py) {
        // Moves the sample to the nearest point of the rectangle spanned by the corner centres; it
        // is inside if that move is no longer than the radius. For a 20 by 20 box at the origin
        // with radius 6, sample (1, 1) moves to (48, 48), and 2 * 47 * 47 = 4418 exceeds 48 * 48 =
        // 2304, so the corner is left out.
        const int cx = std::clamp(px, l + rad, rr - rad);
        const int cy = std::clamp(py, t + rad, b - rad);
        const int dx = px - cx, dy = py - cy;
        return dx * dx + dy * dy <= rad * rad;
    });
}

void SkinCanvas::RaisedBox(const CRect& r, int radius, COLORREF face, bool pressed)
{
    // Pressing swaps the roles: the top and left edge turns darker than the face and the bottom
    // and right edge lighter.
    const COLORREF light = Shade(face, pressed ? -45 : 48);
    const COLORREF dark = Shade(face, pressed ? 40 : -62);
    // The dark edge shows at the bottom and right, the light one at the top
    // and left; the face covers all but a pixel of each.
    RoundRect(r, radius, dark);
    RoundRect({r.left, r.top, r.right - 1, r.bottom - 1}, radius, light);
    RoundRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, radius - 1, face);
    // Only an unpressed box gets this slightly lighter centre, two pixels in from the edge.
    if (!pressed) {
        RoundRect({r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, radius - 2, Shade(face, 6));
    }
}

// The reverse of an unpressed RaisedBox: dark at the top and left, light at the bottom and right.
// The three shapes must be painted from back to front.
void SkinCanvas::SunkenBox(const CRect& r, int radius, COLORREF face)
{
    RoundRect(r, radius, Shade(face, 40));
    RoundRect({r.left, r.top, r.right - 1, r.bottom - 1}, radius, Shade(face, -50));
    RoundRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, radius - 1, face);
}

void SkinCanvas::Frame(const CRect& r, COLORREF color)
{
    HLine(r.left, r.right, r.top, color);
    HLine(r.left, r.right, r.bottom - 1, color);
    VLine(r.left, r.top, r.bottom, color);
    VLine(r.right - 1, r.top, r.bottom, color);
}

// Walks the border clockwise with one running phase, so the pattern of three on and two off
// carries on round the corners.
void SkinCanvas::DashedFrame(const CRect& r, COLORREF color)
{
    int phase = 0;
    auto plot = [&](int x, int y) {
        if (phase++ % 5 < 3)
            Blend(x, y, color, kSub * kSub);
    };
    // Each side stops before the corner where the next begins, so a corner is plotted once. A 50
    // by 32 frame takes 160 steps, a multiple of five, and the pattern closes without a break.
    for (int x = r.left; x < r.right - 1; ++x)
        plot(x, r.top);
    for (int y = r.top; y < r.bottom - 1; ++y)
        plot(r.right - 1, y);
    for (int x = r.right - 1; x > r.left; --x)
        plot(x, r.bottom - 1);
    for (int y = r.bottom - 1; y > r.top; --y)
        plot(r.left, y);
}

void SkinCanvas::HLine(int x0, int x1, int y, COLORREF color) { Fill({x0, y, x1, y + 1}, color); }

void SkinCanvas::VLine(int x, int y0, int y1, COLORREF color) { Fill({x, y0, x + 1, y1}, color); }

void SkinCanvas::Polygon(std::span<const CPoint> points, COLORREF color)
{
    if (points.size() < 3)
        return;
    // Vertices lie on pixel corners, so the largest x and y can serve directly as the exclusive
    // right and bottom.
    CRect bounds(points[0].x, points[0].y, points[0].x, points[0].y);
    for (CPoint p : points) {
        bounds.left = std::min(bounds.left, p.x);
        bounds.top = std::min(bounds.top, p.y);
        bounds.right = std::max(bounds.right, p.x);
        bounds.bottom = std::max(bounds.bottom, p.y);
    }
    Cover(bounds, color, [&](int px, int py) {
        // Even-odd crossings of a ray to the right, in eighths of a pixel.
        bool in = false;
        // j trails i and starts at the last point, which includes the closing edge.
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const std::int64_t xi = points[i].x * kEighths, yi = points[i].y * kEighths;
            const std::int64_t xj = points[j].x * kEighths, yj = points[j].y * kEighths;
            // Only edges that cross the sample's row count. This also drops horizontal edges, so
            // yj - yi is never zero below.
            if ((yi > py) == (yj > py))
                continue;
            // px < xi + (py - yi) * (xj - xi) / (yj - yi), without division.
            const std::int64_t lhs = (px - xi) * (yj - yi);
            const std::int64_t rhs = (py - yi) * (xj - xi);
            // Multiplying by a negative yj - yi turns the inequality round, hence the two
            // comparisons.
            if (yj > yi ? lhs < rhs : lhs > rhs)
                in = !in;
        }
        return in;
    });
}

// Centre and radii come in half pixels, so a ring can be centred on a pixel or between two: an
// outer2 of 5 is 2.5 pixels, or 20 eighths.
void SkinCanvas::Ring(int cx2, int cy2, int outer2, int inner2, COLORREF color)
{
    // Half pixels to eighths.
    const int cx = cx2 * 4, cy = cy2 * 4, ro = outer2 * 4, ri = inner2 * 4;
    // The extra margin makes up for the halves that the integer divisions drop.
    const CRect bounds((cx2 - outer2) / 2 - 1, (cy2 - outer2) / 2 - 1, (cx2 + outer2) / 2 + 2, (cy2 + outer2) / 2 + 2);
    Cover(bounds, color, [=](int px, int py) {
        const int dx = px - cx, dy = py - cy;
        const int d = dx * dx + dy * dy;
        return d <= ro * ro && d >= ri * ri;
    });
}

// Gives callers access to Cover, a template defined in this file. Inside receives positions in
// eighths of a pixel.
void SkinCanvas::Shape(const CRect& bounds, COLORREF color, const std::function<bool(int, int)>& inside)
{
    Cover(bounds, color, inside);
}

CFont& SkinCanvas::FontFor(const FontSpec& spec)
{
    // The key holds its own copy of the face name, so a lookup compares the text and not the
    // pointer.
    auto key = std::make_tuple(std::string(spec.face), spec.height, spec.bold);
    auto& slot = m_fonts[key];
    if (!slot) {
        LOGFONT lf{};
        // A negative height asks for the character height; a positive one would mean the whole
        // cell, with its internal leading.
        lf.lfHeight = -spec.height;
        lf.lfWeight = spec.bold ? FW_BOLD : FW_NORMAL;
        lf.lfPitchAndFamily = FF_SWISS;
        lf.SetFaceName(spec.face);
        slot = std::make_unique<CFont>();
        slot->CreateFontIndirect(&lf);
    }
    return *slot;
}

// DT_NOPREFIX is always added, so an ampersand is drawn as itself and does not underline the next
// letter.
void SkinCanvas::Text(std::string_view text, const CRect& r, const FontSpec& font, COLORREF color, unsigned format)
{
    m_dc.SelectObject(&FontFor(font));
    m_dc.SetTextColor(color);
    m_dc.DrawText(text, r, format | DT_NOPREFIX);
}

void SkinCanvas::TextAt(std::string_view text, int x, int y, const FontSpec& font, COLORREF color)
{
    m_dc.SelectObject(&FontFor(font));
    m_dc.SetTextColor(color);
    m_dc.TextOut(x, y, text);
}

// Measures with the drawing context and leaves the font selected. That is harmless, because each
// text method selects its own font first.
int SkinCanvas::TextWidth(std::string_view text, const FontSpec& font)
{
    m_dc.SelectObject(&FontFor(font));
    return m_dc.GetTextExtent(text).cx;
}

// Pixels from the top of the character cell down to the baseline; together with Descent it makes
// up the cell's height.
int SkinCanvas::Ascent(const FontSpec& font)
{
    m_dc.SelectObject(&FontFor(font));
    TEXTMETRIC tm{};
    m_dc.GetTextMetrics(&tm);
    return tm.tmAscent;
}

int SkinCanvas::Descent(const FontSpec& font)
{
    m_dc.SelectObject(&FontFor(font));
    TEXTMETRIC tm{};
    m_dc.GetTextMetrics(&tm);
    return tm.tmDescent;
}
