/*
 * Measures and draws UTF-8 text with the selected font face. DrawText lays the text out in lines
 * and aligns them in a rectangle, while ExtTextOut places a single run at a point; both convert to
 * code points first and paint through DrawRun. Any narrowing of the clip is done on a copy, so
 * m_clip stays as it was.
 */
#include "platform/gdi/DC.h"

#include "platform/files/TextCodec.h"
#include "platform/gdi/FontFace.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SurfacePainter.h"
#include "platform/gdi/TextLayout.h"

#include <algorithm>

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
    if (background && width > 0)
        painter.Fill({x, y, x + width, y + tm.tmHeight}, ColorToPixel(*background));
    const Pixel p = ColorToPixel(textColor);
    // Glyph tops are measured upwards from the baseline: with y = 10, an ascent of 17 and g.top =
    // 12, the glyph's first row is 15.
    const int baseline = y + tm.tmAscent;
    int pen = x;
    const CRect bounds = clip.Bounds();
    for (char32_t c : text) {
        const Glyph& g = face.GetGlyph(c);
        const int gx = pen + g.left;
        // Glyphs wholly left or right of the clip's bounds are not painted, but the pen still
        // advances past them so that later ones land correctly.
        if (gx < bounds.right && gx + g.width > bounds.left)
            painter.DrawGlyph(gx, baseline - g.top, g, p);
        pen += g.advance;
    }
}

}  // namespace

// Returns the height of all lines, even when nothing can be drawn, or 0 for empty text or without
// a rectangle, target or face. DT_CALCRECT only updates right and bottom and paints nothing.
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
    // The caller's width goes into the layout even when measuring, before DT_CALCRECT overwrites
    // right.
    const std::vector<TextLayout::Line> lines = TextLayout::Lay(*face, chars, format, rect->Width());
    const int lineHeight = face->Metrics().tmHeight;
    const int total = lineHeight * static_cast<int>(lines.size());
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

    // DT_BOTTOM wins over DT_VCENTER. Centring 21 pixels of text in a height of 50 starts 14 below
    // the top; text taller than the rectangle starts above it.
    int y = rect->top;
    if (format & DT_BOTTOM)
        y = rect->bottom - total;
    else if (format & DT_VCENTER)
        y = rect->top + (rect->Height() - total) / 2;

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
    // The measured rectangle of DT_CALCRECT stays in this copy, so callers get only the height.
    CRect copy = rect;
    return DrawText(text, &copy, format);
}

bool CDC::ExtTextOut(int x, int y, unsigned options, const CRect* rect, std::string_view text)
{
    if (!m_target)
        return false;
    // Filling comes before the checks on text and face, so an empty string can be used just to
    // paint the rectangle. ETO_CLIPPED does not affect this fill, only the text.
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
    const bool fillCells = m_bkMode == OPAQUE && !(options & ETO_OPAQUE);
    DrawRun(*m_target, clip, *face, chars, face->MeasureWidth(chars), x + m_origin.x, y + m_origin.y, m_textColor,
            fillCells ? &m_bkColor : nullptr);
    return true;
}

CSize CDC::GetTextExtent(std::string_view text) const
{
    const std::shared_ptr<FontFace>& face = SelectedFace();
    if (!face)
        return {};
    // The text is measured as one run without line breaking, and empty text still reports the full
    // line height.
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
