// Drawing checked as whole images against reviewed golden PNGs.

#include "tests/support/GoldenImage.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/Surface.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Canvas {
    Canvas(int w, int h, COLORREF background)
    {
        bitmap.CreateBitmap(w, h);
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, background);
    }
    const Surface& Pixels() const { return *bitmap.GetSurface(); }

    CBitmap bitmap;
    CDC dc;
};

CFont MakeFont(const char* face, int height, int weight = FW_NORMAL)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfPitchAndFamily = FF_SWISS;
    lf.SetFaceName(face);
    CFont font;
    EXPECT_TRUE(font.CreateFontIndirect(&lf)) << face << " " << height;
    return font;
}

}  // namespace

// Lines of every direction from one centre, each end point marked red
// beforehand: the red must survive (the end point is not drawn). Then solid
// pens of width 0 and 1, dotted and dashed pens, and a rectangle outline.
TEST(GoldenTest, LinesLeaveOutTheirEndPointAndDotted)
{
    Canvas c(200, 120, RGB(0, 0, 0));
    CPen white(PS_SOLID, 0, RGB(255, 255, 255));
    c.dc.SelectObject(&white);
    const int cx = 50, cy = 50;
    const int ends[][2] = {{40, 0},  {40, 15},   {40, 40},   {15, 40},   {0, 40},  {-15, 40}, {-40, 40}, {-40, 15},
                           {-40, 0}, {-40, -15}, {-40, -40}, {-15, -40}, {0, -40}, {15, -40}, {40, -40}, {40, -15}};
    for (const auto& e : ends) {
        c.dc.SetPixel(cx + e[0], cy + e[1], RGB(255, 0, 0));
        c.dc.MoveTo(cx, cy);
        c.dc.LineTo(cx + e[0], cy + e[1]);
    }
    // A line to its own start draws nothing; a one-pixel line draws its start.
    c.dc.MoveTo(5, 110);
    c.dc.LineTo(5, 110);
    c.dc.MoveTo(10, 110);
    c.dc.LineTo(11, 110);

    CPen solid0(PS_SOLID, 0, RGB(0, 255, 0));
    CPen solid1(PS_SOLID, 1, RGB(0, 255, 0));
    CPen dotted(PS_DOT, 0, RGB(240, 220, 100));
    CPen dashed(PS_DASH, 0, RGB(100, 160, 255));
    c.dc.SelectObject(&solid0);
    c.dc.MoveTo(110, 10);
    c.dc.LineTo(190, 10);
    c.dc.SelectObject(&solid1);
    c.dc.MoveTo(110, 14);
    c.dc.LineTo(190, 14);
    c.dc.SelectObject(&dotted);
    c.dc.MoveTo(110, 20);
    c.dc.LineTo(190, 20);
    c.dc.MoveTo(110, 24);  // the pattern restarts at every MoveTo
    c.dc.LineTo(150, 24);
    c.dc.LineTo(190, 24);  // and runs on across LineTo
    c.dc.MoveTo(110, 30);
    c.dc.LineTo(110, 100);
    c.dc.MoveTo(115, 34);
    c.dc.LineTo(135, 104);
    c.dc.SelectObject(&dashed);
    c.dc.MoveTo(120, 30);
    c.dc.LineTo(190, 30);

    CPen grey(PS_SOLID, 0, RGB(200, 200, 200));
    CBrush fill(RGB(60, 60, 160));
    c.dc.SelectObject(&grey);
    c.dc.SelectObject(&fill);
    c.dc.Rectangle(140, 60, 190, 100);
    CBrush frame(RGB(255, 120, 0));
    c.dc.FrameRect(CRect(150, 70, 180, 90), &frame);
    EXPECT_TRUE(MatchesGolden(c.Pixels(), "lines"));
}

// Each format flag on its own and combined, in framed cells; text that
// overflows with and without DT_NOCLIP; opaque and transparent backgrounds;
// ExtTextOut filling its rectangle opaquely (a header band).
TEST(GoldenTest, TextPlacementForEachFormatAndBackground)
{
    Canvas c(480, 330, RGB(102, 102, 102));
    CFont font = MakeFont("Tahoma", -20);
    c.dc.SelectObject(&font);
    c.dc.SetBkMode(TRANSPARENT);
    c.dc.SetTextColor(RGB(0, 0, 0));
    CBrush frame(RGB(230, 230, 230));

    struct Cell {
        const char* text;
        unsigned format;
    };
    const Cell cells[] = {
        {"Top left", DT_TOP | DT_LEFT},
        {"Centre", DT_CENTER},
        {"Right", DT_RIGHT},
        {"VCentre", DT_VCENTER},
        {"Both centred", DT_CENTER | DT_VCENTER},
        {"Bottom", DT_BOTTOM | DT_SINGLELINE},
        {"Bottom right", DT_BOTTOM | DT_RIGHT | DT_SINGLELINE},
        {"Not clipped", DT_SINGLELINE | DT_NOCLIP | DT_CENTER | DT_VCENTER},
        {"Clipped", DT_SINGLELINE | DT_CENTER | DT_VCENTER},
        {"Two lines\nsplit here", DT_CENTER | DT_VCENTER},
        {"Broken at words to fit", DT_WORDBREAK | DT_CENTER},
        {"Line\nfeed", DT_SINGLELINE | DT_CENTER | DT_VCENTER},
    };
    for (int i = 0; i < 12; ++i) {
        const CRect r(10 + (i % 3) * 156, 10 + (i / 3) * 64, 10 + (i % 3) * 156 + 140, 10 + (i / 3) * 64 + 54);
        c.dc.FrameRect(&r, &frame);
        CRect inner = r;
        if (i == 7 || i == 8) {
            // A small box inside the cell that the text overflows.
            inner.DeflateRect(40, 18);
            c.dc.FrameRect(&inner, &frame);
        }
        c.dc.DrawText(cells[i].text, &inner, cells[i].format);
    }

    // Opaque text over stripes: only the text's cells get the background.
    for (int x = 10; x < 470; x += 8)
        c.dc.FillSolidRect(x, 268, 4, 52, RGB(40, 40, 40));
    c.dc.SetBkMode(OPAQUE);
    c.dc.SetBkColor(RGB(255, 255, 160));
    c.dc.SetTextColor(RGB(0, 0, 128));
    c.dc.DrawText("Opaque", CRect(10, 268, 160, 294), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    c.dc.SetBkMode(TRANSPARENT);
    c.dc.DrawText("Transparent", CRect(10, 294, 160, 320), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // ExtTextOut: an empty opaque output fills the band; with text, the
    // whole rectangle is filled and the text clipped to it.
    c.dc.SetBkColor(RGB(0, 0, 0));
    const CRect band(170, 270, 470, 272);
    c.dc.ExtTextOut(0, 0, ETO_OPAQUE, &band, "");
    c.dc.SetBkColor(RGB(0, 120, 215));
    c.dc.SetTextColor(RGB(255, 255, 255));
    const CRect header(170, 280, 470, 300);
    c.dc.ExtTextOut(176, 276, ETO_OPAQUE | ETO_CLIPPED, &header, "Header clipped to its band");
    EXPECT_TRUE(MatchesGolden(c.Pixels(), "text"));
}

// Two chart layers combined with a bitwise OR (the trace over dotted level
// lines), plain copies with source and destination offsets, a copy whose
// source rectangle runs past the source, a scroll within one bitmap, and a
// clip region with a hole that fills, lines, text and copies all respect.
TEST(GoldenTest, OrCopiesPlainCopiesAndClipping)
{
    Canvas c(240, 200, RGB(102, 102, 102));
    CFont chartFont = MakeFont("Arial", 16);

    // Background layer: axis, dotted level lines, labels above them.
    CBitmap background;
    background.CreateBitmap(110, 80);
    CDC b;
    b.CreateCompatibleDC(&c.dc);
    CBitmap* oldB = b.SelectObject(&background);
    b.FillSolidRect(0, 0, 110, 80, RGB(0, 0, 0));
    b.SetBkMode(TRANSPARENT);
    b.SelectObject(&chartFont);
    CPen axis(PS_SOLID, 0, RGB(255, 40, 40));
    CPen grid(PS_DOT, 0, RGB(240, 220, 100));
    b.SelectObject(&axis);
    b.MoveTo(1, 0);
    b.LineTo(1, 79);
    b.SelectObject(&grid);
    b.SetTextColor(RGB(200, 200, 120));
    for (int y : {20, 45, 70}) {
        b.MoveTo(2, y);
        b.LineTo(108, y);
        b.DrawText(std::to_string(130 - y), CRect(3, 0, 503, y - 2), DT_BOTTOM | DT_SINGLELINE | DT_NOCLIP);
    }

    // Trace layer: black but for the trace and a marker.
    CBitmap trace;
    trace.CreateBitmap(110, 80);
    CDC t;
    t.CreateCompatibleDC(&c.dc);
    t.SelectObject(&trace);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen yellow(PS_SOLID, 1, RGB(255, 255, 0));
    t.SelectObject(&red);
    t.MoveTo(0, 60);
    const int ys[] = {52, 55, 30, 20, 24, 45, 46, 10, 70, 66, 40};
    for (int i = 0; i < 11; ++i)
        t.LineTo(10 * i + 9, ys[i]);
    t.SelectObject(&yellow);
    t.MoveTo(60, 0);
    t.LineTo(60, 80);
    t.SetBkMode(TRANSPARENT);
    t.SetTextColor(RGB(180, 180, 180));
    t.SelectObject(&chartFont);
    t.DrawText("3", CRect(50, 0, 110, 80), DT_TOP | DT_LEFT | DT_SINGLELINE | DT_NOCLIP);

    c.dc.BitBlt(5, 5, 110, 80, &b, 0, 0, SRCCOPY);
    c.dc.BitBlt(5, 5, 110, 80, &t, 0, 0, SRCPAINT);
    // Deselected, the layer no longer copies: the context holds its 1 x 1 stock bitmap.
    b.SelectObject(oldB);
    c.dc.BitBlt(5, 90, 110, 5, &b, 0, 0, SRCCOPY);

    // A source with a colour ramp; copy a part of it with offsets, then 42
    // columns of its 41 (the last column must stay as it was).
    CBitmap ramp;
    ramp.CreateBitmap(41, 40);
    CDC r;
    r.CreateCompatibleDC(&c.dc);
    r.SelectObject(&ramp);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 41; ++x)
            r.SetPixel(x, y, RGB(std::uint8_t(x * 6), std::uint8_t(y * 6), 160));
    c.dc.BitBlt(125, 5, 41, 40, &r, 0, 0, SRCCOPY);
    c.dc.BitBlt(175, 5, 20, 15, &r, 20, 25, SRCCOPY);
    c.dc.FillSolidRect(125, 50, 42, 40, RGB(255, 255, 255));
    c.dc.BitBlt(125, 50, 42, 30, &r, 0, 10, SRCCOPY);
    // Scroll the ramp left by 7 within its own bitmap.
    r.BitBlt(0, 0, 34, 40, &r, 7, 0, SRCCOPY);
    r.FillSolidRect(34, 0, 7, 40, RGB(0, 0, 0));
    c.dc.BitBlt(175, 50, 41, 40, &r, 0, 0, SRCCOPY);

    // Clip: a frame with a hole, set through the viewport origin.
    c.dc.SetViewportOrg(10, 100);
    c.dc.IntersectClipRect(0, 0, 220, 90);
    c.dc.ExcludeClipRect(50, 20, 170, 70);
    c.dc.FillSolidRect(-20, -20, 300, 200, RGB(40, 90, 40));
    CPen white(PS_SOLID, 0, RGB(255, 255, 255));
    c.dc.SelectObject(&white);
    for (int x = -40; x < 240; x += 20) {
        c.dc.MoveTo(x, 0);
        c.dc.LineTo(x + 90, 90);
    }
    c.dc.BitBlt(10, 10, 41, 40, &r, 0, 0, SRCCOPY);
    c.dc.BitBlt(150, 40, 41, 40, &r, 0, 0, SRCCOPY);
    CFont big = MakeFont("Tahoma", -28, FW_BOLD);
    c.dc.SelectObject(&big);
    c.dc.SetBkMode(TRANSPARENT);
    c.dc.SetTextColor(RGB(255, 255, 0));
    c.dc.DrawText("Clipped text", CRect(0, 0, 220, 90), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EXPECT_TRUE(MatchesGolden(c.Pixels(), "blit_clip"));
}

// Labels as the pages draw them: Tahoma with a negative height equal to the
// rectangle's height, centred both ways, transparent, at each height the
// pages use; Arial beside it at the same heights; then the chart font
// (Arial, cell height 16) and the dialog fonts (Tahoma 8 and 9 pt, bold).
TEST(GoldenTest, LabelsFittedToTheirRectangles)
{
    Canvas c(480, 640, RGB(102, 102, 102));
    CBrush guide(RGB(169, 169, 169));
    const int heights[] = {12, 13, 14, 15, 19, 20, 21, 26, 28, 32, 35, 53, 86};
    int y = 4;
    c.dc.SetBkMode(TRANSPARENT);
    for (int h : heights) {
        const char* text = h >= 50 ? "94.5" : h >= 26 ? "dBA 94.5" : "Test: 12 dBA 94.5";
        const CRect left(4, y, 238, y + h);
        const CRect right(242, y, 476, y + h);
        c.dc.FillRect(left, &guide);
        c.dc.FillRect(right, &guide);
        CFont tahoma = MakeFont("Tahoma", -h);
        CFont arial = MakeFont("Arial", -h);
        c.dc.SetTextColor(RGB(0, 0, 0));
        c.dc.SelectObject(&tahoma);
        c.dc.DrawText(text, left, DT_CENTER | DT_VCENTER);
        c.dc.SelectObject(&arial);
        c.dc.DrawText(text, right, DT_CENTER | DT_VCENTER);
        y += h + 6;
    }
    // Left-aligned label (the Main page's job line) and coloured ones.
    CFont job = MakeFont("Tahoma", -21);
    c.dc.SelectObject(&job);
    c.dc.SetTextColor(RGB(190, 190, 190));
    c.dc.FillRect(CRect(4, y, 238, y + 21), &guide);
    c.dc.DrawText("Job left-aligned", CRect(4, y, 238, y + 21), DT_VCENTER);
    c.dc.SetTextColor(RGB(255, 64, 64));
    c.dc.FillRect(CRect(242, y, 476, y + 21), &guide);
    c.dc.DrawText("OVER", CRect(242, y, 476, y + 21), DT_CENTER | DT_VCENTER);
    y += 27;

    CFont chart = MakeFont("Arial", 16);
    c.dc.SelectObject(&chart);
    c.dc.FillSolidRect(4, y, 472, 20, RGB(0, 0, 0));
    c.dc.SetTextColor(RGB(200, 200, 120));
    c.dc.DrawText("0:06  0:12  50  65  80  95  110", CRect(8, y, 476, y + 20), DT_VCENTER | DT_SINGLELINE);
    y += 24;
    const struct {
        int height;
        int weight;
    } dialog[] = {{-21, FW_NORMAL}, {-21, FW_BOLD}, {-24, FW_NORMAL}, {-24, FW_BOLD}};
    c.dc.SetTextColor(RGB(0, 0, 0));
    for (const auto& d : dialog) {
        CFont f = MakeFont("MS Shell Dlg", d.height, d.weight);
        c.dc.SelectObject(&f);
        c.dc.FillSolidRect(4, y, 472, 28, RGB(255, 255, 255));
        c.dc.TextOut(8, y + 1, "Select Input / Calibrate  OK  Cancel");
        y += 30;
    }
    EXPECT_TRUE(MatchesGolden(c.Pixels(), "labels"));
}

namespace {

TEST(Golden, AJobNameInJapaneseAndAMarkDrawnByTheFallbackFonts)
{
    Canvas c(300, 64, RGB(102, 102, 102));
    CFont tahoma = MakeFont("Tahoma", -21);
    CFont bold = MakeFont("Arial", -17, FW_BOLD);
    c.dc.SetBkMode(TRANSPARENT);
    c.dc.SetTextColor(RGB(190, 190, 190));
    c.dc.SelectObject(&tahoma);
    c.dc.TextOut(4, 4, "Job: \xE6\x9D\xB1\xE4\xBA\xAC\xE5\xB7\xA5\xE5\xA0\xB4 \xE2\x9C\x93 3");
    c.dc.SelectObject(&bold);
    c.dc.TextOut(4, 36, "\xED\x95\x9C \xE5\xB7\xA5\xE5\xA0\xB4 \xE2\x9C\x93");
    EXPECT_TRUE(MatchesGolden(c.Pixels(), "text_fallback"));
}

}  // namespace
