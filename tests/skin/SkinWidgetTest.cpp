/*
 * Drives the skin's button, label and level bar directly, with no page around them, and checks
 * their state, callbacks and pixels. A widget paints into a Canvas, a memory bitmap filled with
 * one colour, so a pixel that differs from the fill was drawn by the widget. Calls is the owner
 * that a button reports to. Colours come in two layouts: RGB(0, 0, 255) is the COLORREF passed to
 * drawing calls, and the same blue reads back from the surface as the Pixel 0x0000FF.
 */
#include "platform/gdi/DC.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinLabel.h"
#include "skin/CSkinLevelBar.h"
#include "skin/SkinBitmaps.h"
#include "tests/skin/SkinFixture.h"

#include <string>
#include <vector>

namespace {

// A memory DC that draws into a bitmap whose pixels can be read back. The bitmap is declared
// before the DC, so the DC, which has it selected, is destroyed first.
struct Canvas {
    Canvas(int w, int h, COLORREF fill)
    {
        bitmap.CreateBitmap(w, h);
        dc.CreateCompatibleDC(nullptr);
        // A new memory DC holds only a one-pixel bitmap, so this one must be selected before the
        // fill.
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, fill);
    }
    const Surface& Pixels() const { return *bitmap.GetSurface(); }
    Pixel At(int x, int y) const { return Pixels().At(x, y); }
    CBitmap bitmap;
    CDC dc;
};

// Records every callback.
struct Calls {
    static void Record(void* owner, int id, int state)
    {
        auto* self = static_cast<Calls*>(owner);
        self->ids.push_back(id);
        self->states.push_back(state);
    }
    std::vector<int> ids;
    std::vector<int> states;
};

class SkinWidgets : public SkinFixture {};

// Runs each string of steps on a fresh button. Press lights it, Release falls back to the latched
// state, and Click flips the latch in toggle mode and reports it. For PRCPR on a toggle button the
// first tap latches it and reports 1; the second press and release report nothing and leave down
// at 1. SetLit changes down but not the latch, so after PRCl the latch is still 1 and the next tap
// turns it off.
TEST_F(SkinWidgets, ButtonStatesFollowPressReleaseClickAndSetLit)
{
    struct Case {
        const char* name;
        // Negative for toggle mode with the picture of the positive id; 0 for no picture.
        int picture;
        const char* steps;  // P press, R release, C click, L SetLit(true), l SetLit(false)
        int down;
        int latched;
        std::vector<int> states;
    };
    const Case cases[] = {
        {"plain: a tap", skinbmp::kLit0, "PRC", 0, 0, {0}},
        {"plain: held down", skinbmp::kLit0, "P", 1, 0, {}},
        {"plain: slid off", skinbmp::kLit0, "PR", 0, 0, {}},
        {"toggle: one tap", -skinbmp::kLitOver, "PRC", 1, 1, {1}},
        {"toggle: two taps", -skinbmp::kLitOver, "PRCPRC", 0, 0, {1, 0}},
        {"toggle: pressed again, slid off", -skinbmp::kLitOver, "PRCPR", 1, 1, {1}},
        {"lit, not latched, pressed and slid off", skinbmp::kLit0, "LPR", 0, 0, {}},
        {"toggle lit by SetLit, then tapped", -skinbmp::kLitF, "LPRC", 1, 1, {1}},
        {"latched, put out by SetLit", -skinbmp::kLitF, "PRCl", 0, 1, {1}},
        {"latched and put out, then tapped", -skinbmp::kLitF, "PRClPRC", 0, 0, {1, 0}},
        {"no picture", 0, "PRC", 0, 0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calls calls;
        CSkinButton b(&calls, &Calls::Record, 12, {0, 0, 40, 40}, c.picture);
        for (const char* s = c.steps; *s; ++s) {
            switch (*s) {
            case 'P':
                b.Press();
                break;
            case 'R':
                b.Release();
                break;
            case 'C':
                b.Click();
                break;
            case 'L':
                b.SetLit(true);
                break;
            case 'l':
                b.SetLit(false);
                break;
            }
        }
        EXPECT_EQ(b.down, c.down);
        EXPECT_EQ(int(b.latched), c.latched);
        EXPECT_EQ(calls.states, c.states);
        for (int id : calls.ids)
            EXPECT_EQ(id, 12);
    }
}

TEST_F(SkinWidgets, APictureIdSetsThePictureAndTheMode)
{
    struct Case {
        int id;
        int toggle;
        int hasPicture;
        int width, height;
    };
    for (Case c : {Case{0, 0, 0, 0, 0}, Case{skinbmp::kLit5, 0, 1, 36, 31}, Case{-skinbmp::kLitUnder, 1, 1, 18, 26}}) {
        CSkinButton b(nullptr, nullptr, 1, {0, 0, 10, 10}, c.id);
        EXPECT_EQ(b.toggleMode, c.toggle) << c.id;
        EXPECT_EQ(int(b.hasPicture), c.hasPicture) << c.id;
        EXPECT_EQ(b.down, 0);
        EXPECT_EQ(int(b.latched), 0);
        EXPECT_EQ(b.picture.GetSize(), CSize(c.width, c.height)) << c.id;
    }
    // A positive id gives a plain button; SetToggle makes it a toggle, so the click latches it and
    // it stays lit after the release.
    CSkinButton b(nullptr, nullptr, 1, {0, 0, 10, 10}, skinbmp::kLit5);
    b.SetToggle(1);
    b.Press();
    b.Release();
    b.Click();
    EXPECT_EQ(int(b.latched), 1);
    // A click without a callback only changes the state.
    EXPECT_EQ(b.down, 1);
}

TEST_F(SkinWidgets, AButtonDrawsItsPictureAtItsOwnSizeOnlyWhileDown)
{
    // The rectangle bounds only the tap zone: larger than the picture here.
    CSkinButton b(nullptr, nullptr, 1, {10, 20, 70, 80}, skinbmp::kLit5);
    Canvas out(100, 100, RGB(0, 0, 255));
    b.Paint(out.dc);
    EXPECT_EQ(out.At(20, 30), 0x0000FFu) << "unlit draws nothing";
    b.Press();
    b.Paint(out.dc);
    const Surface& pic = *b.picture.GetSurface();
    for (int y = 0; y < 31; ++y) {
        for (int x = 0; x < 36; ++x)
            ASSERT_EQ(out.At(10 + x, 20 + y), pic.At(x, y)) << x << ", " << y;
    }
    // The first column right of the picture is 10 + 36, and the first row below it is 20 + 31;
    // both points lie inside the button's rectangle.
    EXPECT_EQ(out.At(46, 30), 0x0000FFu);
    EXPECT_EQ(out.At(20, 51), 0x0000FFu);

    // With picture id 0 the button is a bare tap zone and draws nothing even while pressed.
    CSkinButton zone(nullptr, nullptr, 2, {0, 0, 100, 100}, 0);
    zone.Press();
    Canvas blank(100, 100, RGB(0, 0, 255));
    zone.Paint(blank.dc);
    for (Pixel p : blank.Pixels().Pixels())
        ASSERT_EQ(p, 0x0000FFu);
}

TEST_F(SkinWidgets, ALabelsFontFillsItsRectangleInTahoma)
{
    for (int height : {12, 20, 35, 86}) {
        CSkinLabel label(nullptr, nullptr, 1, {0, 100, 200, 100 + height}, "72.4 LAF");
        LOGFONT lf{};
        ASSERT_TRUE(label.Font().GetLogFont(&lf));
        // A negative height asks for the character height without the internal leading; a label 35
        // high gets -35.
        EXPECT_EQ(lf.lfHeight, -height);
        EXPECT_EQ(lf.FaceName(), "Tahoma");
        EXPECT_EQ(lf.lfWeight, FW_NORMAL);
        EXPECT_EQ(lf.lfPitchAndFamily, FF_SWISS);
        EXPECT_EQ(lf.lfItalic, 0);
        EXPECT_EQ(label.kind, CSkinWidget::kLabelKind);
        EXPECT_EQ(label.color, RGB(0, 0, 0));
        EXPECT_EQ(label.alignLeft, 0);
    }
}

// The box around a label's ink.
CRect Ink(const Canvas& c, Pixel background)
{
    // Starts inside out, so the first inked pixel sets all four edges; right and bottom lie one
    // past the ink. With no ink the width stays negative, which the caller's width check catches.
    CRect box(10000, 10000, -1, -1);
    for (int y = 0; y < c.Pixels().Height(); ++y) {
        for (int x = 0; x < c.Pixels().Width(); ++x) {
            if (c.At(x, y) == background)
                continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    }
    return box;
}

TEST_F(SkinWidgets, LabelsAreCentredUnlessLeftAlignedAndAlwaysVerticallyCentred)
{
    const CRect rect(40, 30, 240, 60);
    struct Case {
        int alignLeft;
        bool centred;
    };
    // Only the value 1 aligns left; 2 centres as 0 does.
    for (Case c : {Case{0, true}, Case{1, false}, Case{2, true}}) {
        Canvas out(300, 100, RGB(0, 0, 255));
        CSkinLabel label(nullptr, nullptr, 1, rect, "Job: Street");
        label.color = RGB(255, 255, 255);
        label.alignLeft = c.alignLeft;
        label.Paint(out.dc);
        const CRect ink = Ink(out, 0x0000FF);
        ASSERT_GT(ink.Width(), 0);
        if (c.centred)
            EXPECT_NEAR((ink.left + ink.right) / 2.0, (rect.left + rect.right) / 2.0, 2.0) << c.alignLeft;
        else
            EXPECT_TRUE(ink.left >= rect.left && ink.left <= rect.left + 4) << ink.left;
        EXPECT_NEAR((ink.top + ink.bottom) / 2.0, (rect.top + rect.bottom) / 2.0, 4.0);
        // Transparent: only glyph pixels change, in the label's colour.
        EXPECT_EQ(out.At(rect.left + 1, rect.top + 1), 0x0000FFu);
    }
}

TEST_F(SkinWidgets, AnEmptyLabelDrawsNothingAndKeepsItsLooksForTheNextText)
{
    Canvas out(200, 60, RGB(0, 0, 255));
    CSkinLabel label(nullptr, nullptr, 1, {0, 10, 200, 40}, "");
    label.color = RGB(255, 64, 64);
    label.Paint(out.dc);
    for (Pixel p : out.Pixels().Pixels())
        ASSERT_EQ(p, 0x0000FFu);
    // The colour set before the empty paint must still hold after the text changes.
    label.SetText("Over");
    EXPECT_EQ(label.Text(), "Over");
    label.Paint(out.dc);
    int red = 0;
    for (Pixel p : out.Pixels().Pixels())
        red += p == ColorToPixel(RGB(255, 64, 64));
    EXPECT_GT(red, 20);
}

TEST_F(SkinWidgets, TheLevelBarShowsTheLowestFractionOfThePictureAtItsOwnHeights)
{
    const CRect rect(10, 10, 51, 149);  // 41 x 139, as the picture
    struct Case {
        double fraction;
        int firstRow;  // first picture row shown; 139 = none
    };
    // m = 139 x (1 - f), truncated: 0.5 shows rows 69 on (69.5 cut).
    const Case cases[] = {{1.0, 0}, {0.5, 69}, {0.25, 104}, {0.0, 139}, {-0.3, 139}, {1.4, 0}, {0.001, 138}};
    // The fraction is held between 0 and 1: 1.4 would start at row -55 and -0.3 at row 180, so
    // they show the whole picture and nothing. 0.001 gives 138.861, cut to 138, so the last row
    // still shows.
    for (Case c : cases) {
        SCOPED_TRACE(c.fraction);
        Canvas out(70, 170, RGB(0, 0, 255));
        CSkinLevelBar bar(nullptr, nullptr, 1, rect);
        bar.fraction = c.fraction;
        bar.Paint(out.dc);
        const Surface& pic = *bar.picture.GetSurface();
        ASSERT_EQ(pic.Width(), 41);
        ASSERT_EQ(pic.Height(), 139);
        for (int y = 0; y < 170; ++y) {
            const int row = y - rect.top;
            for (int x = 0; x < 70; ++x) {
                const int col = x - rect.left;
                // Row and column are the picture's own, so the part shown must sit where it would
                // in the whole picture and not slide up to the top of the bar.
                const bool shown = row >= c.firstRow && row < 139 && col >= 0 && col < 41;
                ASSERT_EQ(out.At(x, y), shown ? pic.At(col, row) : 0x0000FFu) << x << ", " << y;
            }
        }
    }
}

TEST_F(SkinWidgets, TheLevelBarPictureRunsFromRedAtTheTopToBlueAtTheBottom)
{
    CSkinLevelBar bar(nullptr, nullptr, 1, {0, 0, 41, 139});
    const Surface& pic = *bar.picture.GetSurface();
    const COLORREF top = PixelToColor(pic.At(20, 0)), bottom = PixelToColor(pic.At(20, 137));
    EXPECT_GT(GetRValue(top), 200);
    EXPECT_LT(GetBValue(top), 60);
    EXPECT_GT(GetBValue(bottom), 180);
    EXPECT_LT(GetRValue(bottom), 80);
}

}  // namespace
