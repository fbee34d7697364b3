/*
 * Draws lines, rectangles, blits and text onto a shared surface through a clip region, and keeps
 * the state those calls use. Callers pass logical coordinates; m_origin is added before pixels are
 * touched, while the regions are held in device coordinates. m_clip is derived from the visible
 * region, the surface bounds and the optional own clip, so a change to one of these must be
 * followed by UpdateClip. A target has to be attached, or a memory context created, before
 * selecting or drawing has an effect. Selecting a pen or brush copies its attributes, so later
 * changes to that object show only when it is selected again.
 */
#include "platform/gdi/DC.h"

#include "platform/files/TextCodec.h"
#include "platform/gdi/FontFace.h"
#include "platform/gdi/ScreenMetrics.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SurfacePainter.h"
#include "platform/gdi/TextLayout.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Dotted: 3 pixels on, 3 off; dashed: 18 on, 6 off. Both are cosmetic
// patterns in pixels, restarted by MoveTo.
constexpr int kDotOn = 3, kDotPeriod = 6;
constexpr int kDashOn = 18, kDashPeriod = 24;

// The stock objects are built on first use and shared by all contexts, so SelectObject has a
// previous object to return even on the first selection.
CPen& StockPen()
{
    static CPen pen(PS_SOLID, 0, RGB(0, 0, 0));
    return pen;
}

CBrush& StockBrush()
{
    static CBrush brush(RGB(255, 255, 255));
    return brush;
}

CFont& StockFont()
{
    static CFont font = [] {
        CFont f;
        f.CreateStockObject(SYSTEM_FONT);
        return f;
    }();
    return font;
}

int RegionKind(const Region& r)
{
    if (r.IsEmpty())
        return NULLREGION;
    return r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

CDC::CDC() { Reset(); }

CDC::~CDC() = default;

// Returns to the state of a new context. The style, width and colour copies must match the stock
// objects set beside them, because drawing reads the copies and not the pointers.
void CDC::Reset()
{
    m_target.reset();
    m_memory = false;
    m_defaultBitmap.DeleteObject();
    m_bitmap = nullptr;
    m_origin = {};
    m_visible.Clear();
    m_hasOwnClip = false;
    m_ownClip.Clear();
    m_clip.Clear();
    m_pen = &StockPen();
    m_penStyle = PS_SOLID;
    m_penWidth = 0;
    m_penColor = RGB(0, 0, 0);
    m_brush = &StockBrush();
    m_brushHollow = false;
    m_brushColor = RGB(255, 255, 255);
    m_font = nullptr;  // the stock font, realised on first use
    m_face.reset();
    m_textColor = RGB(0, 0, 0);
    m_bkColor = RGB(255, 255, 255);
    m_bkMode = OPAQUE;
    m_position = {};
    m_dashPhase = 0;
}

// A memory context starts on its own black 1 x 1 bitmap, so it has a target, and a bitmap to hand
// back, before the caller selects one.
bool CDC::CreateCompatibleDC(CDC*)
{
    Reset();
    if (!m_defaultBitmap.CreateBitmap(1, 1))
        return false;
    m_memory = true;
    m_bitmap = &m_defaultBitmap;
    m_target = m_defaultBitmap.GetSurface();
    m_visible = Region(m_target->Bounds());
    UpdateClip();
    return true;
}

bool CDC::DeleteDC()
{
    const bool was = m_target != nullptr;
    Reset();
    return was;
}

bool CDC::AttachSurface(std::shared_ptr<Surface> target, CPoint origin, const Region& visible)
{
    // Resetting first means that even a null target leaves the context detached, with its earlier
    // selections gone.
    Reset();
    if (!target)
        return false;
    // The target must be stored before SetVisibleRegion, because UpdateClip leaves the clip empty
    // without one.
    m_target = std::move(target);
    m_origin = origin;
    SetVisibleRegion(visible);
    return true;
}

void CDC::SetVisibleRegion(const Region& visible)
{
    m_visible = visible;
    UpdateClip();
}

// Starts again from m_visible each time, so removing the own clip brings back the area it had cut
// away.
void CDC::UpdateClip()
{
    m_clip = m_visible;
    if (!m_target) {
        m_clip.Clear();
        return;
    }
    m_clip.Intersect(m_target->Bounds());
    if (m_hasOwnClip)
        m_clip.Intersect(m_ownClip);
}

CPen* CDC::SelectObject(CPen* pen)
{
    // A refusal returns null and keeps the current pen.
    if (!m_target || !pen || !pen->GetSafeHandle())
        return nullptr;
    CPen* previous = m_pen;
    m_pen = pen;
    m_penStyle = pen->Style();
    m_penWidth = pen->Width();
    m_penColor = pen->Color();
    // The new pattern begins with its visible pixels.
    m_dashPhase = 0;
    return previous;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    if (!m_target || !brush || !brush->GetSafeHandle())
        return nullptr;
    CBrush* previous = m_brush;
    m_brush = brush;
    m_brushHollow = brush->IsHollow();
    m_brushColor = brush->Color();
    return previous;
}

CFont* CDC::SelectObject(CFont* font)
{
    if (!m_target || !font || !font->GetSafeHandle())
        return nullptr;
    // m_font is null until a font is selected; the stock font then stands in as the previous one
    // and can be selected back.
    CFont* previous = m_font ? m_font : &StockFont();
    m_font = font;
    m_face = font->Face();
    return previous;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    // Only a memory context can change bitmaps. An own clip survives the change and is applied
    // again within the new bitmap's bounds.
    if (!m_memory || !bitmap || !bitmap->GetSurface())
        return nullptr;
    CBitmap* previous = m_bitmap;
    m_bitmap = bitmap;
    m_target = bitmap->GetSurface();
    m_visible = Region(m_target->Bounds());
    UpdateClip();
    return previous;
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    const COLORREF previous = m_textColor;
    m_textColor = color & 0x00FFFFFF;
    return previous;
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    const COLORREF previous = m_bkColor;
    m_bkColor = color & 0x00FFFFFF;
    return previous;
}

int CDC::SetBkMode(int mode)
{
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    const int previous = m_bkMode;
    m_bkMode = mode;
    return previous;
}

// An own clip was turned into device coordinates when it was set, so moving the origin leaves it
// in place on the surface and m_clip needs no update.
CPoint CDC::SetViewportOrg(int x, int y)
{
    const CPoint previous = m_origin;
    m_origin = {x, y};
    return previous;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy) { return SetViewportOrg(m_origin.x + dx, m_origin.y + dy); }

CRect CDC::ToDevice(const CRect& r) const
{
    CRect d = r;
    d.OffsetRect(m_origin);
    return d;
}

// Copies the region and shifts it by the current origin. Null removes the own clip, whereas an
// empty region hides everything; m_hasOwnClip keeps these two cases apart.
int CDC::SelectClipRgn(const Region* region)
{
    if (!m_target)
        return RGN_ERROR;
    m_hasOwnClip = region != nullptr;
    m_ownClip.Clear();
    if (region) {
        m_ownClip = *region;
        m_ownClip.Offset(m_origin.x, m_origin.y);
    }
    UpdateClip();
    return RegionKind(m_clip);
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    if (!m_target)
        return RGN_ERROR;
    const CRect r = ToDevice({left, top, right, bottom});
    // Without an own clip m_ownClip is empty, and intersecting with it would leave nothing, so the
    // rectangle itself becomes the clip.
    if (m_hasOwnClip)
        m_ownClip.Intersect(r);
    else
        m_ownClip = Region(r);
    m_hasOwnClip = true;
    UpdateClip();
    return RegionKind(m_clip);
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom)
{
    if (!m_target)
        return RGN_ERROR;
    // Subtracting needs an area to cut from, so the whole target stands in when there is no own
    // clip.
    if (!m_hasOwnClip)
        m_ownClip = Region(m_target->Bounds());
    m_ownClip.Subtract(ToDevice({left, top, right, bottom}));
    m_hasOwnClip = true;
    UpdateClip();
    return RegionKind(m_clip);
}

int CDC::GetClipBox(CRect* rect) const
{
    if (!m_target || !rect)
        return RGN_ERROR;
    *rect = m_clip.Bounds();
    // Back to logical coordinates: with origin (10, 5), a device box starting at (10, 5) is
    // reported as starting at (0, 0).
    if (!rect->IsRectEmpty())
        rect->OffsetRect(-m_origin.x, -m_origin.y);
    return RegionKind(m_clip);
}

bool CDC::PtVisible(int x, int y) const { return m_clip.Contains({x + m_origin.x, y + m_origin.y}); }

bool CDC::RectVisible(const CRect& rect) const { return m_clip.Intersects(ToDevice(rect)); }

CPoint CDC::MoveTo(int x, int y)
{
    const CPoint previous = m_position;
    m_position = {x, y};
    m_dashPhase = 0;
    return previous;
}

// Leaves the end point undrawn and moves there, so the next LineTo plots it as its first point and
// the dash pattern runs on across the joint.
bool CDC::LineTo(int x, int y)
{
    if (!m_target)
        return false;
    DrawLine(m_position.x, m_position.y, x, y);
    m_position = {x, y};
    return true;
}

void CDC::PlotPenPoint(int x, int y)
{
    SurfacePainter painter(*m_target, m_clip);
    const Pixel p = ColorToPixel(m_penColor);
    if (m_penStyle == PS_SOLID && m_penWidth > 1) {
        // The square is centred as nearly as whole pixels allow: width 3 covers x - 1 to x + 1,
        // width 4 covers x - 2 to x + 1. Dotted and dashed pens plot single pixels whatever their
        // width.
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
    const int steps = std::max(dx, dy);
    // From (0, 0) to (4, 2), err starts at 2 and the points are (0, 0), (1, 0), (2, 1) and (3, 1).
    // Equal end points give no steps and draw nothing.
    int err = (dx > dy ? dx : -dy) / 2;
    int x = x0, y = y0;
    for (int i = 0; i < steps; ++i) {
        bool on = true;
        if (m_penStyle == PS_DOT)
            on = m_dashPhase % kDotPeriod < kDotOn;
        else if (m_penStyle == PS_DASH)
            on = m_dashPhase % kDashPeriod < kDashOn;
        // Gaps and clipped points count too, so clipping part of a line does not shift the pattern
        // on the rest.
        ++m_dashPhase;
        if (on)
            PlotPenPoint(x, y);
        // Both tests use the error from before this step, so x and y can move together on a
        // diagonal.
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
    // Right and bottom are exclusive, so the four one-pixel strips lie inside the rectangle.
    // Corners are filled twice in the same colour.
    FillSolidRect(CRect(r.left, r.top, r.right, r.top + 1), c);
    FillSolidRect(CRect(r.left, r.bottom - 1, r.right, r.bottom), c);
    FillSolidRect(CRect(r.left, r.top, r.left + 1, r.bottom), c);
    FillSolidRect(CRect(r.right - 1, r.top, r.right, r.bottom), c);
}

void CDC::Draw3dRect(const CRect& rect, COLORREF topLeft, COLORREF bottomRight)
{
    const int x = rect.left, y = rect.top, cx = rect.Width(), cy = rect.Height();
    // The top and left strips stop one pixel short, which gives the top-right and bottom-left
    // corners to bottomRight. In a 10 x 10 rectangle at x = 0 the top strip covers 0 to 8 and the
    // right strip takes 9.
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
    // The outline is drawn with MoveTo and LineTo, which move the current position, so it is put
    // back afterwards. Each side omits its end point, and the following side begins there.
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
    // With the top byte cleared, a successful result cannot equal CLR_INVALID.
    return color & 0x00FFFFFF;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    if (!m_target || !PtVisible(x, y))
        return CLR_INVALID;
    return PixelToColor(m_target->At(x + m_origin.x, y + m_origin.y));
}

// Clips the copy first to the source surface and then to the target, moving the opposite rectangle
// by the same amount each time. The source's own clip is not consulted. A copy that ends up empty
// still counts as success.
bool CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, std::uint32_t rop)
{
    if (!m_target)
        return false;
    if (rop != SRCCOPY && rop != SRCPAINT && rop != SRCAND && rop != BLACKNESS && rop != WHITENESS)
        return false;
    if (width <= 0 || height <= 0)
        return true;
    CRect dst = ToDevice({x, y, x + width, y + height});
    // These two operations need no source, so they are handled before src is tested and it may be
    // null.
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
    // The destination loses what the source lost. For a 10-wide copy from source x = -3, on starts
    // at 0, so dst.left moves right by 3 and 7 columns remain.
    dst.left += on.left - from.left;
    dst.top += on.top - from.top;
    dst.right = dst.left + on.Width();
    dst.bottom = dst.top + on.Height();
    // And only the part of the destination that lies on the target.
    CRect inside;
    if (!inside.IntersectRect(dst, m_target->Bounds()))
        return true;
    // The source corner follows the cut: if dst.left is -2, inside starts at 0 and on.left grows
    // by 2. From here only on's corner is used, and the size comes from inside.
    on.left += inside.left - dst.left;
    on.top += inside.top - dst.top;
    if (Drawable())
        SurfacePainter(*m_target, m_clip).Blit(inside, *src->m_target, on.TopLeft(), rop);
    return true;
}

// Falls back to the stock font before the first selection and also when the selected font gave no
// face. Callers still test the result for null.
const std::shared_ptr<FontFace>& CDC::SelectedFace() const { return m_face ? m_face : StockFont().Face(); }

namespace {

// Draws one line of text with its cell's top-left at (x, y), device
// coordinates, optionally filling the cell first.
void DrawRun(Surface& target, const Region& clip, FontFace& face, std::u32string_view text, int width, int x, int y,
             COLORREF textColor, const COLORREF* background)
{
    const TEXTMETRIC& tm = face.Metrics();
    if (clip.IsEmpty())
        return;
    SurfacePainter painter(target, clip);
    // The whole run is filled before the first glyph, so a glyph reaching into its neighbour's
    // cell is not painted over.
    if (background && width > 0)
        painter.Fill({x, y, x + width, y + tm.tmHeight}, ColorToPixel(*background));
    const Pixel p = ColorToPixel(textColor);
    // Glyph tops are measured upwards from the baseline: y = 10, ascent 12 and g.top = 9 put the
    // glyph's first row at 22 - 9 = 13.
    const int baseline = y + tm.tmAscent;
    int pen = x;
    const CRect bounds = clip.Bounds();
    for (char32_t c : text) {
        const Glyph& g = face.GetGlyph(c);
        const int gx = pen + g.left;
        // Only the drawing is skipped outside the clip; the pen still advances, so later glyphs
        // keep their places.
        if (gx < bounds.right && gx + g.width > bounds.left)
            painter.DrawGlyph(gx, baseline - g.top, g, p);
        pen += g.advance;
    }
}

}  // namespace

// Returns the height of all laid-out lines, even when nothing can be drawn, and 0 when the
// rectangle, target, face or text is missing.
int CDC::DrawText(std::string_view text, CRect* rect, unsigned format)
{
    if (!rect || !m_target)
        return 0;
    const std::shared_ptr<FontFace>& face = SelectedFace();
    if (!face)
        return 0;
    const std::u32string chars = textcodec::Utf8ToCodePoints(text);
    if (chars.empty()) {
        if (format & DT_CALCRECT) {
            rect->right = rect->left;
            rect->bottom = rect->top;
        }
        return 0;
    }
    const std::vector<TextLayout::Line> lines = TextLayout::Lay(*face, chars, format, rect->Width());
    const int lineHeight = face->Metrics().tmHeight;
    const int total = lineHeight * static_cast<int>(lines.size());
    // Measuring keeps the top-left corner and comes before the Drawable test, so it also works
    // when drawing is not possible.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const auto& line : lines)
            widest = std::max(widest, line.width);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    if (!Drawable())
        return total;

    int y = rect->top;
    // DT_BOTTOM wins over DT_VCENTER. Text taller than the rectangle starts above it: height 20
    // with a total of 30 gives y = top - 5.
    if (format & DT_BOTTOM)
        y = rect->bottom - total;
    else if (format & DT_VCENTER)
        y = rect->top + (rect->Height() - total) / 2;

    // A copy is narrowed, so the context's clip is the same after the call.
    Region clip = m_clip;
    if (!(format & DT_NOCLIP))
        clip.Intersect(ToDevice(*rect));
    const COLORREF* background = m_bkMode == OPAQUE ? &m_bkColor : nullptr;
    for (const auto& line : lines) {
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (rect->Width() - line.width) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - line.width;
        DrawRun(*m_target, clip, *face, line.text, line.width, x + m_origin.x, y + m_origin.y, m_textColor, background);
        y += lineHeight;
    }
    return total;
}

int CDC::DrawText(std::string_view text, const CRect& rect, unsigned format)
{
    // The copy absorbs a DT_CALCRECT result; the caller gets only the height.
    CRect copy = rect;
    return DrawText(text, &copy, format);
}

bool CDC::ExtTextOut(int x, int y, unsigned options, const CRect* rect, std::string_view text)
{
    if (!m_target)
        return false;
    // This comes before the test for empty text, so ETO_OPAQUE with no text works as a plain fill
    // in the background colour.
    if ((options & ETO_OPAQUE) && rect && Drawable())
        SurfacePainter(*m_target, m_clip).Fill(ToDevice(*rect), ColorToPixel(m_bkColor));
    if (text.empty())
        return true;
    const std::shared_ptr<FontFace>& face = SelectedFace();
    if (!face)
        return false;
    if (!Drawable())
        return true;
    const std::u32string chars = textcodec::Utf8ToCodePoints(text);
    Region clip = m_clip;
    if ((options & ETO_CLIPPED) && rect)
        clip.Intersect(ToDevice(*rect));
    // ETO_OPAQUE turns off the cell fill, whether or not a rectangle was given.
    const bool fillCells = m_bkMode == OPAQUE && !(options & ETO_OPAQUE);
    DrawRun(*m_target, clip, *face, chars, face->MeasureWidth(chars), x + m_origin.x, y + m_origin.y, m_textColor,
            fillCells ? &m_bkColor : nullptr);
    return true;
}

// Measures the text as one run without TextLayout, so the height is that of a single line. No
// target is needed.
CSize CDC::GetTextExtent(std::string_view text) const
{
    const std::shared_ptr<FontFace>& face = SelectedFace();
    if (!face)
        return {};
    return {face->MeasureWidth(textcodec::Utf8ToCodePoints(text)), face->Metrics().tmHeight};
}

bool CDC::GetTextMetrics(TEXTMETRIC* tm) const
{
    const std::shared_ptr<FontFace>& face = SelectedFace();
    if (!tm || !face)
        return false;
    *tm = face->Metrics();
    return true;
}

// The answers are fixed values that do not depend on the target, so memory and unattached contexts
// report the same ones.
int CDC::GetDeviceCaps(int index) const
{
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return screen::kDpi;
    case HORZRES:
        return screen::kWidth;
    case VERTRES:
        return screen::kHeight;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    default:
        return 0;
    }
}
