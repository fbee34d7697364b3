#include "tools/skingen/PictureArt.h"

#include "platform/gdi/Surface.h"
#include "tools/skingen/ButtonFace.h"
#include "tools/skingen/SkinArt.h"
#include "tools/skingen/SkinCanvas.h"

#include <array>

namespace {

struct Stop {
    int at;  // row of 138
    COLORREF color;
};

// Red at the top through orange, yellow and grey to blue at the bottom.
constexpr std::array<Stop, 6> kScale{{
    {0, RGB(225, 20, 20)},
    {30, RGB(245, 120, 20)},
    {58, RGB(240, 215, 40)},
    {80, RGB(165, 165, 150)},
    {108, RGB(120, 130, 170)},
    {138, RGB(30, 70, 215)},
}};

std::uint8_t Mix(int a, int b, int num, int den) { return std::uint8_t(a + (b - a) * num / den); }

COLORREF ScaleAt(int row)
{
    for (std::size_t i = 1; i < kScale.size(); ++i) {
        if (row <= kScale[i].at) {
            const Stop& lo = kScale[i - 1];
            const Stop& hi = kScale[i];
            const int num = row - lo.at, den = hi.at - lo.at;
            return RGB(Mix(GetRValue(lo.color), GetRValue(hi.color), num, den),
                       Mix(GetGValue(lo.color), GetGValue(hi.color), num, den),
                       Mix(GetBValue(lo.color), GetBValue(hi.color), num, den));
        }
    }
    return kScale.back().color;
}

}  // namespace

void PictureArt::LevelBar(SkinCanvas& c)
{
    c.Fill({0, 0, c.Width(), c.Height()}, art::kChart);
    // Segments of three rows with a dark row between, like a row of lamps.
    for (int row = 0; row < c.Height(); ++row) {
        if (row % 4 == 3)
            continue;
        const COLORREF color = ScaleAt(row);
        c.Fill({2, row, c.Width() - 2, row + 1}, color);
        c.Fill({2, row, 4, row + 1}, SkinCanvas::Shade(color, 30));
        c.Fill({c.Width() - 4, row, c.Width() - 2, row + 1}, SkinCanvas::Shade(color, -40));
    }
}

void PictureArt::Arrow(SkinCanvas& c, int x, int y, bool up, bool lit)
{
    // 18 x 26: a head of 11 rows over a shaft.
    std::array<CPoint, 7> shape;
    if (up) {
        shape = {{{9, 1}, {17, 12}, {12, 12}, {12, 25}, {6, 25}, {6, 12}, {1, 12}}};
    } else {
        shape = {{{9, 25}, {1, 14}, {6, 14}, {6, 1}, {12, 1}, {12, 14}, {17, 14}}};
    }
    for (CPoint& p : shape) {
        p.x += x;
        p.y += y;
    }
    if (lit) {
        // A dark rim a pixel down and right, the red body over it.
        std::array<CPoint, 7> rim = shape;
        for (CPoint& p : rim) {
            p.x += 1;
            p.y += 1;
        }
        c.Polygon(rim, RGB(110, 10, 10));
        c.Polygon(shape, art::kIndicatorOn);
    } else {
        c.Polygon(shape, art::kIndicatorOff);
    }
}

void PictureArt::LitFace(SkinCanvas& c, int litId)
{
    c.Fill({0, 0, c.Width(), c.Height()}, art::kPanel);
    ButtonFace::DrawFor(c, litId, 0, 0, true);
}
