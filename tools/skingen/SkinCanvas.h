#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Color.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Rect.h"

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <tuple>

class Surface;

// A font of the drawing stand-in, as the pictures ask for it.
struct FontSpec {
    std::string_view face;  // "Tahoma" or "Arial"
    int height;             // character height in pixels
    bool bold = false;      // Arial only: Tahoma's bold face is not always there
};

// The picture being drawn: flat fills, anti-aliased rounded boxes and
// polygons by integer supersampling (so every run gives the same pixels),
// and text in the fonts the program itself draws with.
class SkinCanvas {
public:
    SkinCanvas(int width, int height, COLORREF background);

    const Surface& Pixels() const { return *m_surface; }
    int Width() const;
    int Height() const;

    void Fill(const CRect& r, COLORREF color);
    // A filled rounded rectangle with anti-aliased corners.
    void RoundRect(const CRect& r, int radius, COLORREF color);
    // A box lit from the top left: light edge top and left, dark edge bottom
    // and right. Pressed swaps the edges.
    void RaisedBox(const CRect& r, int radius, COLORREF face, bool pressed = false);
    // A box set into the surface: dark edge top and left.
    void SunkenBox(const CRect& r, int radius, COLORREF face);
    void Frame(const CRect& r, COLORREF color);
    // Three pixels on, two off, clockwise from the top-left corner.
    void DashedFrame(const CRect& r, COLORREF color);
    void HLine(int x0, int x1, int y, COLORREF color);
    void VLine(int x, int y0, int y1, COLORREF color);
    // A filled polygon; points in pixels, as the corners of the shape.
    void Polygon(std::span<const CPoint> points, COLORREF color);
    // A filled ring (inner 0: a disc) centred on (cx, cy) in half pixels.
    void Ring(int cx2, int cy2, int outer2, int inner2, COLORREF color);
    // Any shape within bounds: inside(x, y) is asked at sample points given
    // in eighths of a pixel.
    void Shape(const CRect& bounds, COLORREF color, const std::function<bool(int, int)>& inside);
    static constexpr int kEighths = 8;

    // Text in r with DT_* formats (single line unless told otherwise).
    void Text(std::string_view text, const CRect& r, const FontSpec& font, COLORREF color,
              unsigned format = DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // Text with its top-left cell corner at (x, y).
    void TextAt(std::string_view text, int x, int y, const FontSpec& font, COLORREF color);
    int TextWidth(std::string_view text, const FontSpec& font);
    // Ascent and descent of the font, in pixels.
    int Ascent(const FontSpec& font);
    int Descent(const FontSpec& font);

    static COLORREF Shade(COLORREF c, int delta);

private:
    template <typename Inside> void Cover(const CRect& bounds, COLORREF color, Inside inside);
    void Blend(int x, int y, COLORREF color, int coverage16);
    CFont& FontFor(const FontSpec& spec);

    std::shared_ptr<Surface> m_surface;
    CBitmap m_bitmap;
    CDC m_dc;
    std::map<std::tuple<std::string, int, bool>, std::unique_ptr<CFont>> m_fonts;
};
