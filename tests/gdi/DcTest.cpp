/*
 * Checks CDC by drawing and then reading pixels back, either through GetPixel, which goes through
 * the viewport origin and the clip, or straight from the Surface, which does not. MemoryDC
 * supplies a black bitmap already selected into a memory context; two tests attach a Surface
 * instead, as a screen context. Many expected values are worked out from geometry: counts of
 * coloured pixels, bits combined by a raster operation, or regions.
 */
#include "platform/gdi/DC.h"
#include "platform/gdi/ScreenMetrics.h"
#include "platform/gdi/Surface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A memory context on a black bitmap.
struct MemoryDC {
    // A memory context starts with a stock bitmap of 1 x 1, so the sized bitmap must be selected
    // before anything is drawn.
    explicit MemoryDC(int w = 40, int h = 30)
    {
        bitmap.CreateBitmap(w, h);
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&bitmap);
    }
    const Surface& Pixels() const { return *bitmap.GetSurface(); }
    // Looks at the whole surface whatever the clip or origin, and converts the colour first
    // because the surface holds Pixel values, not COLORREFs.
    int Count(COLORREF c) const
    {
        int n = 0;
        for (Pixel p : Pixels().Pixels())
            n += p == ColorToPixel(c);
        return n;
    }

    // Declared before dc, so it is destroyed after the context it is selected into.
    CBitmap bitmap;
    CDC dc;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);

}  // namespace

TEST(DcTest, SelectObjectReturnsThePreviousObjectOfEachKind)
{
    MemoryDC m;
    CPen pen1(PS_SOLID, 0, RGB(1, 2, 3)), pen2(PS_DOT, 0, RGB(4, 5, 6));
    // The first selection hands back the stock pen, kept so that it can be put back later.
    CPen* stockPen = m.dc.SelectObject(&pen1);
    ASSERT_TRUE(stockPen);
    EXPECT_NE(stockPen, &pen1);
    EXPECT_EQ(m.dc.SelectObject(&pen2), &pen1);
    EXPECT_EQ(m.dc.SelectObject(stockPen), &pen2);
    EXPECT_EQ(m.dc.GetCurrentPen(), stockPen);

    CBrush brush1(RGB(1, 1, 1)), brush2(RGB(2, 2, 2));
    CBrush* stockBrush = m.dc.SelectObject(&brush1);
    ASSERT_TRUE(stockBrush);
    EXPECT_EQ(m.dc.SelectObject(&brush2), &brush1);
    EXPECT_EQ(m.dc.SelectObject(stockBrush), &brush2);

    CFont font1, font2;
    ASSERT_TRUE(font1.CreatePointFont(80, "Tahoma"));
    ASSERT_TRUE(font2.CreatePointFont(90, "Arial"));
    CFont* stockFont = m.dc.SelectObject(&font1);
    ASSERT_TRUE(stockFont);
    EXPECT_TRUE(stockFont->GetSafeHandle());
    EXPECT_EQ(m.dc.SelectObject(&font2), &font1);
    EXPECT_EQ(m.dc.SelectObject(stockFont), &font2);

    CBitmap other;
    other.CreateBitmap(3, 3);
    EXPECT_EQ(m.dc.SelectObject(&other), &m.bitmap);
    EXPECT_EQ(m.dc.SelectObject(&m.bitmap), &other);

    // Objects not created are refused and change nothing.
    CPen unmade;
    CBitmap empty;
    // Null means refused, so a caller that saves the result as the old object must not take it for
    // one.
    EXPECT_EQ(m.dc.SelectObject(&unmade), nullptr);
    EXPECT_EQ(m.dc.GetCurrentPen(), stockPen);
    EXPECT_EQ(m.dc.SelectObject(&empty), nullptr);
    EXPECT_EQ(m.dc.GetCurrentBitmap(), &m.bitmap);
}

TEST(DcTest, TheFirstBitmapOfAMemoryContextIsAOnePixelStock)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap b;
    b.CreateBitmap(2, 2);
    CBitmap* stock = dc.SelectObject(&b);
    ASSERT_TRUE(stock);
    EXPECT_EQ(stock->GetSize(), CSize(1, 1));
    EXPECT_EQ(dc.SelectObject(stock), &b);
}

TEST(DcTest, AContextNotCreatedRefusesEverything)
{
    CDC dc;
    CPen pen(PS_SOLID, 0, 0);
    CBitmap b;
    b.CreateBitmap(2, 2);
    EXPECT_FALSE(dc.GetSafeHdc());
    EXPECT_EQ(dc.SelectObject(&pen), nullptr);
    EXPECT_EQ(dc.SelectObject(&b), nullptr);
    EXPECT_FALSE(dc.LineTo(5, 5));
    EXPECT_FALSE(dc.BitBlt(0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
    EXPECT_EQ(dc.GetPixel(0, 0), CLR_INVALID);
    EXPECT_EQ(dc.DrawText("x", CRect(0, 0, 10, 10), 0), 0);
    dc.FillSolidRect(0, 0, 5, 5, kWhite);  // must not crash
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 192);

    // A screen context takes no bitmaps.
    CDC screen;
    ASSERT_TRUE(screen.AttachSurface(std::make_shared<Surface>(4, 4), {}, Region(CRect(0, 0, 4, 4))));
    EXPECT_EQ(screen.SelectObject(&b), nullptr);
}

TEST(DcTest, DeviceCapsAreTheScreens)
{
    MemoryDC m;
    EXPECT_EQ(m.dc.GetDeviceCaps(LOGPIXELSX), 192);
    EXPECT_EQ(m.dc.GetDeviceCaps(LOGPIXELSY), 192);
    EXPECT_EQ(m.dc.GetDeviceCaps(HORZRES), screen::kWidth);
    EXPECT_EQ(m.dc.GetDeviceCaps(VERTRES), screen::kHeight);
    EXPECT_EQ(m.dc.GetDeviceCaps(BITSPIXEL), 32);
    EXPECT_EQ(m.dc.GetDeviceCaps(12345), 0);
}

TEST(DcTest, LineToDrawsEveryPointButTheLast)
{
    const struct {
        int x0, y0, x1, y1;
    } lines[] = {{5, 5, 15, 5},  {15, 5, 5, 5}, {5, 5, 5, 20},  {5, 20, 5, 5}, {2, 2, 12, 12},
                 {12, 2, 2, 12}, {3, 4, 30, 9}, {30, 25, 3, 1}, {7, 7, 8, 7},  {7, 7, 7, 7}};
    for (const auto& l : lines) {
        // Width 0 also means a pen one pixel wide, so both must give equal counts.
        for (int width : {0, 1}) {
            MemoryDC m;
            CPen pen(PS_SOLID, width, kWhite);
            m.dc.SelectObject(&pen);
            m.dc.MoveTo(l.x0, l.y0);
            EXPECT_TRUE(m.dc.LineTo(l.x1, l.y1));
            // One pixel is drawn for each step along the longer axis: from (3, 4) to (30, 9) that
            // is max(27, 5) = 27.
            const int steps = std::max(std::abs(l.x1 - l.x0), std::abs(l.y1 - l.y0));
            const std::string what = std::to_string(l.x0) + "," + std::to_string(l.y0) + " to " + std::to_string(l.x1) +
                "," + std::to_string(l.y1) + " width " + std::to_string(width);
            EXPECT_EQ(m.Count(kWhite), steps) << what;
            EXPECT_EQ(m.dc.GetPixel(l.x1, l.y1), RGB(0, 0, 0)) << what;
            // With no steps the start is also the end point, which must stay black.
            if (steps > 0) {
                EXPECT_EQ(m.dc.GetPixel(l.x0, l.y0), kWhite) << what;
            }
            EXPECT_EQ(m.dc.GetCurrentPosition(), CPoint(l.x1, l.y1)) << what;
        }
    }
}

TEST(DcTest, DottedPensAlternateThreeOnThreeOffFromEachMoveTo)
{
    MemoryDC m;
    CPen dotted(PS_DOT, 0, kWhite);
    m.dc.SelectObject(&dotted);
    m.dc.MoveTo(0, 0);
    m.dc.LineTo(8, 0);
    m.dc.LineTo(14, 0);  // the pattern runs on across LineTo
    m.dc.MoveTo(0, 2);   // and restarts at MoveTo
    m.dc.LineTo(5, 2);
    std::string row0, row2;
    for (int x = 0; x < 14; ++x)
        row0 += m.dc.GetPixel(x, 0) == kWhite ? '#' : '.';
    for (int x = 0; x < 6; ++x)
        row2 += m.dc.GetPixel(x, 2) == kWhite ? '#' : '.';
    // LineTo(8, 0) paints x 0 to 7, and x 8 is the third dot of the second group. Restarting the
    // pattern there would give ###...#####... instead.
    EXPECT_EQ(row0, "###...###...##");
    EXPECT_EQ(row2, "###...");

    CPen none(PS_NULL, 0, kWhite);
    m.dc.SelectObject(&none);
    m.dc.MoveTo(0, 5);
    m.dc.LineTo(20, 5);
    EXPECT_EQ(m.dc.GetPixel(0, 5), RGB(0, 0, 0));
}

TEST(DcTest, ClipRegionsCutFillsAndFollowTheViewportOrigin)
{
    MemoryDC m(20, 20);
    EXPECT_EQ(m.dc.IntersectClipRect(2, 2, 18, 18), SIMPLEREGION);
    EXPECT_EQ(m.dc.ExcludeClipRect(6, 6, 10, 10), COMPLEXREGION);
    CRect box;
    EXPECT_EQ(m.dc.GetClipBox(&box), COMPLEXREGION);
    EXPECT_EQ(box, CRect(2, 2, 18, 18));
    m.dc.FillSolidRect(0, 0, 20, 20, kWhite);
    // The 16 x 16 clip less the 4 x 4 hole leaves 240 pixels.
    EXPECT_EQ(m.Count(kWhite), 16 * 16 - 4 * 4);
    EXPECT_FALSE(m.dc.PtVisible(7, 7));
    EXPECT_TRUE(m.dc.PtVisible(2, 2));
    EXPECT_EQ(m.dc.SetPixel(7, 7, kWhite), CLR_INVALID);
    EXPECT_EQ(m.dc.GetPixel(7, 7), CLR_INVALID);

    // The clip stays where it was set on the surface when the origin moves.
    m.dc.SetViewportOrg(5, 5);
    EXPECT_EQ(m.dc.GetClipBox(&box), COMPLEXREGION);
    // GetClipBox answers in logical coordinates: 2 - 5 = -3 and 18 - 5 = 13.
    EXPECT_EQ(box, CRect(-3, -3, 13, 13));
    // Null drops the clip, leaving the whole bitmap as one rectangle. With the origin at 5, a fill
    // from -5 of width 20 covers surface x 0 to 19.
    EXPECT_EQ(m.dc.SelectClipRgn(nullptr), SIMPLEREGION);
    m.dc.FillSolidRect(-5, -5, 20, 20, RGB(0, 0, 0));
    EXPECT_EQ(m.Count(kWhite), 0);

    Region region(CRect(0, 0, 2, 2));
    region.Add(CRect(4, 0, 6, 2));
    // The region is taken relative to the viewport origin, so its squares at x 0 and 4 land at
    // surface x 5 and 9, lighting 4 + 4 pixels.
    EXPECT_EQ(m.dc.SelectClipRgn(&region), COMPLEXREGION);
    m.dc.FillSolidRect(-5, -5, 20, 20, kWhite);
    EXPECT_EQ(m.Count(kWhite), 8);
    EXPECT_EQ(m.Pixels().At(5, 5), ColorToPixel(kWhite));
    EXPECT_EQ(m.Pixels().At(9, 5), ColorToPixel(kWhite));
    EXPECT_EQ(m.Pixels().At(7, 5), 0u);

    m.dc.IntersectClipRect(100, 100, 110, 110);
    EXPECT_EQ(m.dc.GetClipBox(&box), NULLREGION);
}

TEST(DcTest, CopiesHonourOffsetsOrAndTheSourceBounds)
{
    MemoryDC src(4, 4), dst(8, 8);
    src.dc.FillSolidRect(0, 0, 4, 4, RGB(0x10, 0x00, 0x01));
    src.dc.SetPixel(3, 3, RGB(0x00, 0x20, 0x00));
    dst.dc.FillSolidRect(0, 0, 8, 8, RGB(0x01, 0x02, 0x00));

    // OR of the pixel values.
    EXPECT_TRUE(dst.dc.BitBlt(1, 1, 2, 2, &src.dc, 2, 2, SRCPAINT));
    // Red is 0x01 | 0x10 = 0x11, green 0x02 | 0x00 = 0x02 and blue 0x00 | 0x01 = 0x01.
    EXPECT_EQ(dst.dc.GetPixel(1, 1), RGB(0x11, 0x02, 0x01));
    EXPECT_EQ(dst.dc.GetPixel(2, 2), RGB(0x01, 0x22, 0x00));
    EXPECT_EQ(dst.dc.GetPixel(3, 3), RGB(0x01, 0x02, 0x00));

    // A source rectangle running past the source copies only what exists
    // (a 42-pixel copy from a 41-pixel picture).
    EXPECT_TRUE(dst.dc.BitBlt(4, 0, 4, 3, &src.dc, 1, 2, SRCCOPY));
    // Source columns 1 to 3 and rows 2 to 3 exist, so a 3 x 2 block is written at x 4 to 6, y 0 to
    // 1. Column 7 and row 2 would need source column 4 and row 4 and keep their old colour.
    EXPECT_EQ(dst.dc.GetPixel(4, 0), RGB(0x10, 0x00, 0x01));
    EXPECT_EQ(dst.dc.GetPixel(6, 1), RGB(0x00, 0x20, 0x00));
    EXPECT_EQ(dst.dc.GetPixel(7, 0), RGB(0x01, 0x02, 0x00));
    EXPECT_EQ(dst.dc.GetPixel(4, 2), RGB(0x01, 0x02, 0x00));

    // Negative source offsets shift the destination too.
    dst.dc.FillSolidRect(0, 0, 8, 8, RGB(0, 0, 0));
    EXPECT_TRUE(dst.dc.BitBlt(0, 0, 3, 3, &src.dc, -1, -1, SRCCOPY));
    EXPECT_EQ(dst.dc.GetPixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(dst.dc.GetPixel(1, 1), RGB(0x10, 0x00, 0x01));

    // AND, and the fills that need no source.
    dst.dc.FillSolidRect(0, 0, 8, 8, RGB(0x11, 0x22, 0x33));
    EXPECT_TRUE(dst.dc.BitBlt(0, 0, 1, 1, &src.dc, 0, 0, SRCAND));
    EXPECT_EQ(dst.dc.GetPixel(0, 0), RGB(0x10, 0x00, 0x01));
    EXPECT_TRUE(dst.dc.BitBlt(1, 0, 1, 1, nullptr, 0, 0, WHITENESS));
    EXPECT_TRUE(dst.dc.BitBlt(2, 0, 1, 1, nullptr, 0, 0, BLACKNESS));
    EXPECT_EQ(dst.dc.GetPixel(1, 0), RGB(255, 255, 255));
    EXPECT_EQ(dst.dc.GetPixel(2, 0), RGB(0, 0, 0));

    // An unsupported raster operation fails, and so does a copy that needs a source but has none.
    EXPECT_FALSE(dst.dc.BitBlt(0, 0, 3, 3, &src.dc, 0, 0, 0x12345678));
    EXPECT_FALSE(dst.dc.BitBlt(0, 0, 3, 3, nullptr, 0, 0, SRCCOPY));
}

TEST(DcTest, ScrollingWithinOneBitmapReadsTheOldPixels)
{
    MemoryDC m(10, 1);
    for (int x = 0; x < 10; ++x)
        m.dc.SetPixel(x, 0, RGB(std::uint8_t(x), 0, 0));
    // Leaves 3 4 5 6 7 8 9 7 8 9: the last three pixels are not written.
    m.dc.BitBlt(0, 0, 7, 1, &m.dc, 3, 0, SRCCOPY);  // left by 3
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(GetRValue(m.dc.GetPixel(x, 0)), x + 3);
    m.dc.BitBlt(2, 0, 8, 1, &m.dc, 0, 0, SRCCOPY);  // right by 2, overlapping
    // Pixel x takes the value at x - 2, which is x + 1 up to x = 8; pixel 9 takes the old 7 at x =
    // 7. A copy that ran left to right in place would read pixels it had just overwritten.
    for (int x = 2; x < 9; ++x)
        EXPECT_EQ(GetRValue(m.dc.GetPixel(x, 0)), x + 1);
    EXPECT_EQ(GetRValue(m.dc.GetPixel(9, 0)), 7);
}

TEST(DcTest, ADeletedBitmapStillSelectedIsDrawnSafely)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    auto bitmap = std::make_unique<CBitmap>();
    bitmap->CreateBitmap(5, 5);
    dc.SelectObject(bitmap.get());
    // Destroys the CBitmap while it is selected, so the context itself has to keep the pixels
    // alive.
    bitmap.reset();
    dc.FillSolidRect(0, 0, 5, 5, kWhite);
    EXPECT_EQ(dc.GetPixel(4, 4), kWhite);
}

TEST(DcTest, ScreenContextsDrawThroughTheirVisibleRegionAndReportDirtyAreas)
{
    auto screenSurface = std::make_shared<Surface>(screen::kWidth, screen::kHeight);
    screenSurface->SetTrackDirty(true);
    // A window at (100, 52) of 200 x 100, with a child covering its right half.
    Region visible(CRect(100, 52, 300, 152));
    visible.Subtract(CRect(200, 52, 300, 152));
    CDC dc;
    ASSERT_TRUE(dc.AttachSurface(screenSurface, {100, 52}, visible));
    // Origin (100, 52) puts this fill at (100, 52) to (300, 152), and the visible region cuts it
    // to the left 100 columns.
    dc.FillSolidRect(0, 0, 200, 100, kWhite);
    EXPECT_EQ(screenSurface->At(100, 52), ColorToPixel(kWhite));
    EXPECT_EQ(screenSurface->At(199, 151), ColorToPixel(kWhite));
    EXPECT_EQ(screenSurface->At(200, 52), 0u);
    EXPECT_EQ(screenSurface->At(99, 52), 0u);
    Region dirty = screenSurface->TakeDirty();
    EXPECT_TRUE(dirty.SameArea(Region(CRect(100, 52, 200, 152))));
    // Taking the dirty region also empties it, so a second call finds nothing.
    EXPECT_TRUE(screenSurface->TakeDirty().IsEmpty());

    // Drawing wholly outside the visible area marks nothing.
    dc.FillSolidRect(150, 0, 50, 50, RGB(1, 2, 3));
    // Logical x 150 is surface x 250, under the child.
    EXPECT_TRUE(screenSurface->TakeDirty().IsEmpty());
}

TEST(DcTest, RectanglesFramesAndInversion)
{
    MemoryDC m(10, 10);
    CPen pen(PS_SOLID, 0, kWhite);
    CBrush brush(RGB(0, 0, 255));
    m.dc.SelectObject(&pen);
    m.dc.SelectObject(&brush);
    m.dc.MoveTo(9, 9);
    m.dc.Rectangle(1, 1, 6, 5);  // outline covers (1..5) x (1..4)
    // Right and bottom are exclusive: two rows of 5 and two columns of 2 make the outline, leaving
    // 3 x 2 inside for the brush.
    EXPECT_EQ(m.Count(kWhite), 2 * 5 + 2 * 2);
    EXPECT_EQ(m.Count(RGB(0, 0, 255)), 3 * 2);
    EXPECT_EQ(m.dc.GetCurrentPosition(), CPoint(9, 9));

    CBrush frame(RGB(0, 255, 0));
    m.dc.FillSolidRect(0, 0, 10, 10, RGB(0, 0, 0));
    m.dc.FrameRect(CRect(0, 0, 4, 3), &frame);
    EXPECT_EQ(m.Count(RGB(0, 255, 0)), 4 + 4 + 1 + 1);
    m.dc.InvertRect(CRect(0, 0, 10, 10));
    // Green inverts to magenta in the 10 frame pixels and the other 90 go from black to white.
    EXPECT_EQ(m.Count(RGB(255, 0, 255)), 10);
    EXPECT_EQ(m.Count(kWhite), 90);
}

TEST(DcTest, TextExtentsAndCalcRectAgree)
{
    MemoryDC m(200, 60);
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(90, "Tahoma"));
    m.dc.SelectObject(&font);
    TEXTMETRIC tm{};
    ASSERT_TRUE(m.dc.GetTextMetrics(&tm));
    const CSize extent = m.dc.GetTextExtent("Calibrate");
    EXPECT_EQ(extent.cy, tm.tmHeight);
    // Widths add up exactly here, so the text can be measured in pieces; kerning between i and b
    // would break this.
    EXPECT_EQ(extent.cx, m.dc.GetTextExtent("Cali").cx + m.dc.GetTextExtent("brate").cx);
    EXPECT_LT(m.dc.GetTextExtent("iii").cx, m.dc.GetTextExtent("WWW").cx);

    CRect r(10, 10, 10, 10);
    EXPECT_EQ(m.dc.DrawText("Calibrate", &r, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
    // DT_CALCRECT keeps the top left corner and sets right and bottom from the text: 10 plus the
    // width, 10 plus one line.
    EXPECT_EQ(r, CRect(10, 10, 10 + extent.cx, 10 + tm.tmHeight));
    CRect two(0, 0, 0, 0);
    EXPECT_EQ(m.dc.DrawText("a\nCalibrate", &two, DT_CALCRECT), 2 * tm.tmHeight);
    EXPECT_EQ(two.Width(), extent.cx);
    EXPECT_EQ(m.Count(RGB(0, 0, 0)), 200 * 60) << "DT_CALCRECT draws nothing";
}

TEST(DcTest, EmptyTextDrawsNothingAndKeepsTheAttributes)
{
    MemoryDC m(50, 30);
    m.dc.SetBkMode(OPAQUE);
    m.dc.SetBkColor(kWhite);
    EXPECT_EQ(m.dc.SetTextColor(RGB(255, 0, 0)), RGB(0, 0, 0));
    EXPECT_EQ(m.dc.DrawText("", CRect(0, 0, 50, 30), DT_CENTER | DT_VCENTER), 0);
    EXPECT_EQ(m.Count(RGB(0, 0, 0)), 50 * 30);
    EXPECT_EQ(m.dc.GetTextColor(), RGB(255, 0, 0));
    EXPECT_EQ(m.dc.SetBkMode(TRANSPARENT), OPAQUE);
    // An unknown mode returns 0 and leaves the current one in place.
    EXPECT_EQ(m.dc.SetBkMode(99), 0);
    EXPECT_EQ(m.dc.GetBkMode(), TRANSPARENT);
}

TEST(DcTest, OpaqueExtTextOutFillsItsWholeRectangle)
{
    MemoryDC m(40, 10);
    m.dc.SetBkColor(RGB(9, 9, 9));
    const CRect band(0, 4, 40, 6);
    EXPECT_TRUE(m.dc.ExtTextOut(0, 0, ETO_OPAQUE, &band, ""));
    // The band is 40 x 2 pixels, filled although the string is empty.
    EXPECT_EQ(m.Count(RGB(9, 9, 9)), 80);
    EXPECT_EQ(m.dc.GetPixel(0, 3), RGB(0, 0, 0));
}
