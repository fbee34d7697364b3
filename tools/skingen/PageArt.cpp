/*
 * Paints the background pictures of five screens onto a canvas. A page method first calls Common,
 * which floods the canvas and adds the arrows, tab row and shared boxes, and then draws its own
 * wells, boxes and texts over that. Later drawing covers earlier, so the order of calls is the
 * stacking order, and the canvas is the only state the methods share. Rectangles are in canvas
 * pixels with right and bottom exclusive, and several helpers take the area a value or chart will
 * occupy and grow it by a margin before painting.
 */
#include "tools/skingen/PageArt.h"

#include "skin/SkinBitmaps.h"
#include "tools/skingen/PictureArt.h"
#include "tools/skingen/SkinArt.h"
#include "tools/skingen/SkinCanvas.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kBoxRadius = 6;
constexpr unsigned kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
constexpr unsigned kLeft = DT_LEFT | DT_VCENTER | DT_SINGLELINE;

// This box has the same place on all five pages, so Common uses it directly. The other two are
// defaults passed in by the pages, because Ln moves the new-test box and Dose the elapsed one.
constexpr CRect kStartStop{398, 454, 464, 501};
constexpr CRect kNewTest{323, 455, 388, 475};
constexpr CRect kElapsed{385, 512, 475, 533};

// Middle row of a scale label, with the half dropped: Centre(326, 339) is 665 / 2 = 332.
int Centre(int top, int bottom) { return (top + bottom) / 2; }

}  // namespace

void PageArt::Caption(SkinCanvas& c, const char* text, const CRect& r, int height, unsigned format)
{
    c.Text(text, r, {"Tahoma", height}, art::kCaption, format);
}

// Works in two passes, the flat tabs first and the current one last, so its raised box lies over
// the finished strip.
void PageArt::Tabs(SkinCanvas& c, Tab current)
{
    struct TabFace {
        Tab tab;
        CRect rect;
        const char* caption;
    };
    // The rectangles don't tile the row: columns 59 to 85 and 197 to 199 stay bare, and so do the
    // last three before 378.
    static constexpr TabFace kTabs[] = {
        {Tab::Main, {0, 500, 59, 530}, "Main"},  {Tab::OctaveLeq, {86, 500, 197, 530}, "Octave Leq"},
        {Tab::Leq, {200, 500, 260, 530}, "Leq"}, {Tab::Dose, {260, 500, 325, 530}, "Dose"},
        {Tab::Ln, {325, 500, 375, 530}, "Ln"},
    };
    const CRect row{0, 500, 378, 530};
    c.Fill(row, art::kTabRow);
    c.HLine(row.left, row.right, row.top, SkinCanvas::Shade(art::kTabRow, 36));
    // Bottom is exclusive, so the last row of the strip is bottom - 1, here 529.
    c.HLine(row.left, row.right, row.bottom - 1, SkinCanvas::Shade(art::kTabRow, -50));
    c.VLine(row.right - 1, row.top, row.bottom, SkinCanvas::Shade(art::kTabRow, -50));
    for (const TabFace& t : kTabs) {
        if (t.tab == current)
            continue;
        // A groove at each side of a tab.
        c.VLine(t.rect.left, t.rect.top + 5, t.rect.bottom - 5, SkinCanvas::Shade(art::kTabRow, -40));
        c.VLine(t.rect.right - 1, t.rect.top + 5, t.rect.bottom - 5, SkinCanvas::Shade(art::kTabRow, -40));
        c.Text(t.caption, t.rect, {"Tahoma", 15}, art::kButtonInk, kCentred);
    }
    // The box starts three rows above the strip, at 497, and so hides the strip's light top line
    // across the tab's width. The caption's rectangle starts two rows above the strip, which lifts
    // the centred text by one pixel.
    for (const TabFace& t : kTabs) {
        if (t.tab != current)
            continue;
        // The current page's tab stands out of the row, lighter.
        c.RaisedBox({t.rect.left, t.rect.top - 3, t.rect.right, t.rect.bottom}, 5, art::kTabCurrent);
        c.Text(t.caption, {t.rect.left, t.rect.top - 2, t.rect.right, t.rect.bottom}, {"Arial", 15, true}, RGB(0, 0, 0),
               kCentred);
    }
}

// Takes the area of the bar itself and paints a larger slot around it. The label centres are
// canvas rows, not offsets into the bar.
void PageArt::LevelSlot(SkinCanvas& c, const CRect& bar, const std::array<int, 4>& labelCentres)
{
    // The wide left margin holds the ticks. Main's bar {67, 317, 108, 456} gives the slot {55,
    // 313, 112, 460}.
    const CRect slot{bar.left - 12, bar.top - 4, bar.right + 4, bar.bottom + 4};
    // One pixel larger than the slot on each side, so a dark rim remains once the slot is painted
    // over it.
    c.RoundRect({slot.left - 1, slot.top - 1, slot.right + 1, slot.bottom + 1}, 4,
                SkinCanvas::Shade(art::kScreen, -40));
    c.RoundRect(slot, 3, art::kChart);
    // A tick is two rows high and ends two pixels before the bar: for Main it covers columns 57 to
    // 64.
    for (int y : labelCentres)
        c.Fill({slot.left + 2, y - 1, bar.left - 2, y + 1}, art::kTick);
}

// Makes the chart look sunk in. The dark shape stops one pixel short of the light one at the right
// and bottom, so a light edge shows there and the dark one at the top and left.
void PageArt::ChartWell(SkinCanvas& c, const CRect& chart)
{
    c.RoundRect({chart.left - 4, chart.top - 4, chart.right + 4, chart.bottom + 4}, 5,
                SkinCanvas::Shade(art::kScreen, 40));
    c.RoundRect({chart.left - 4, chart.top - 4, chart.right + 3, chart.bottom + 3}, 5,
                SkinCanvas::Shade(art::kScreen, -46));
    // The chart area itself is filled with square corners, exactly as given; only the surround is
    // rounded.
    c.Fill(chart, art::kChart);
}

// Has to come first on a page, since its fill wipes the whole canvas.
void PageArt::Common(SkinCanvas& c, Tab current, const CRect& newTest, const CRect& elapsed)
{
    c.Fill({0, 0, c.Width(), c.Height()}, art::kScreen);
    // Both arrows are drawn unlit, the up arrow on the left and the down arrow on the right.
    PictureArt::Arrow(c, 341, 14, true, false);
    PictureArt::Arrow(c, 396, 14, false, false);
    Tabs(c, current);
    c.RaisedBox(kStartStop, kBoxRadius, art::kRaised);
    c.RaisedBox(newTest, kBoxRadius, art::kRaised);
    // The box is grown around the text area: kElapsed becomes {382, 510, 478, 534}.
    c.SunkenBox({elapsed.left - 3, elapsed.top - 2, elapsed.right + 3, elapsed.bottom + 1}, 5, art::kDarkBox);
}

// Draws the cog as a point test that SkinCanvas samples, so its edges come out smoothed. Lengths
// are in eighths of a pixel to match the sample positions.
void PageArt::SettingsIcon(SkinCanvas& c, const CRect& r)
{
    c.RaisedBox(r, 8, art::kRaised);
    // A cog of eight teeth over the word.
    const int cx = (r.left + r.right) * SkinCanvas::kEighths / 2;
    // The centre's column is scaled before it is halved, which keeps a half pixel: for Dose's box,
    // 384 + 447 = 831 gives 3324 eighths, or 415.5 pixels.
    const int cy = (r.top + 21) * SkinCanvas::kEighths;
    // Unit vectors times 1000, one for each tooth; 707 stands for 1000 times the sine of 45
    // degrees.
    constexpr int kDirs[8][2] = {{1000, 0},  {707, 707},   {0, 1000},  {-707, 707},
                                 {-1000, 0}, {-707, -707}, {0, -1000}, {707, -707}};
    const int body = 11 * SkinCanvas::kEighths, hole = 4 * SkinCanvas::kEighths, tip = 16 * SkinCanvas::kEighths;
    // 28 eighths, so a tooth is seven pixels wide.
    const int halfTooth = 3 * SkinCanvas::kEighths + 4;
    // The cog reaches 16 pixels from its centre, from 5 to 37 rows below the box's top, and so
    // fits inside these bounds; points outside them are not sampled.
    c.Shape({r.left, r.top, r.right, r.top + 42}, art::kButtonInk, [=](int px, int py) {
        const std::int64_t dx = px - cx, dy = py - cy;
        const std::int64_t d2 = dx * dx + dy * dy;
        // The tests run from the centre outwards: hole, solid body, then beyond the tips. Only
        // points between body and tip reach the tooth loop.
        if (d2 < std::int64_t(hole) * hole)
            return false;
        if (d2 <= std::int64_t(body) * body)
            return true;
        if (d2 > std::int64_t(tip) * tip)
            return false;
        // Along is the distance in the tooth's direction and across the distance from its middle
        // line, both times 1000. With dx 100, dy 20 and the direction {1000, 0}, across is 20000,
        // within 28 * 1000, so the point lies in a tooth.
        for (const auto& u : kDirs) {
            const std::int64_t along = dx * u[0] + dy * u[1];
            const std::int64_t across = std::llabs(dx * u[1] - dy * u[0]);
            if (along > 0 && across <= std::int64_t(halfTooth) * 1000)
                return true;
        }
        return false;
    });
    // Starts three rows below the lowest tooth, so the word and the cog don't touch.
    c.Text("Settings", {r.left, r.top + 40, r.right, r.bottom - 4}, {"Tahoma", 13}, art::kButtonInk, kCentred);
}

void PageArt::Main(SkinCanvas& c)
{
    Common(c, Tab::Main, kNewTest, kElapsed);
    ChartWell(c, {24, 64, 450, 254});

    // Widths differ from marker to marker, so the boxes are listed instead of computed; kNumbers
    // pairs with them by index.
    static constexpr CRect kMarkers[10] = {
        {53, 262, 88, 297},   {90, 262, 123, 297},  {126, 262, 157, 297}, {161, 262, 192, 297}, {196, 262, 226, 297},
        {231, 262, 262, 297}, {266, 262, 297, 297}, {301, 262, 332, 297}, {336, 262, 367, 297}, {371, 262, 421, 297},
    };
    static constexpr const char* kNumbers[10] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    for (int i = 0; i < 10; ++i) {
        c.RaisedBox(kMarkers[i], kBoxRadius, art::kRaised);
        c.Text(kNumbers[i], kMarkers[i], {"Arial", 17, true}, art::kButtonInk, kCentred);
    }

    // Three chosen metrics, and the large readout that cycles when tapped.
    c.RaisedBox({144, 324, 259, 370}, kBoxRadius, art::kRaised);
    c.RaisedBox({144, 381, 234, 419}, kBoxRadius, art::kRaised);
    c.RaisedBox({144, 426, 233, 465}, kBoxRadius, art::kRaised);
    c.SunkenBox({306, 314, 450, 435}, 10, art::kDarkBox);

    // The ticks fall on rows 332, 355, 377 and 412; they are not evenly spaced.
    LevelSlot(c, {67, 317, 108, 456}, {Centre(326, 339), Centre(349, 362), Centre(371, 384), Centre(406, 419)});
}

void PageArt::Leq(SkinCanvas& c)
{
    Common(c, Tab::Leq, kNewTest, kElapsed);
    c.RaisedBox({22, 80, 282, 207}, 10, art::kRaised);
    c.RaisedBox({25, 241, 190, 335}, 8, art::kRaised);
    c.RaisedBox({25, 344, 190, 439}, 8, art::kRaised);
    // The ticks fall on rows 265, 288, 311 and 345, the same as on the Dose page, though the bar
    // there starts one column further right.
    LevelSlot(c, {409, 250, 451, 388}, {Centre(259, 272), Centre(282, 295), Centre(305, 318), Centre(339, 352)});
}

void PageArt::OctaveLeq(SkinCanvas& c)
{
    Common(c, Tab::OctaveLeq, kNewTest, kElapsed);
    ChartWell(c, {23, 61, 451, 255});

    // Must keep the same order and length as kNames, because the loop pairs them by index.
    static constexpr CRect kBands[9] = {
        {26, 262, 70, 296},   {73, 262, 117, 296},  {122, 262, 163, 296}, {167, 262, 212, 296}, {216, 262, 258, 296},
        {263, 262, 305, 296}, {309, 262, 353, 296}, {357, 262, 400, 296}, {405, 262, 452, 296},
    };
    static constexpr const char* kNames[9] = {"31", "63", "125", "250", "500", "1k", "2k", "4k", "8k"};
    for (int i = 0; i < 9; ++i) {
        c.RaisedBox(kBands[i], kBoxRadius, art::kRaised);
        c.Text(kNames[i], kBands[i], {"Arial", 16, true}, art::kButtonInk, kCentred);
    }
    // The selected band's level and name, the band mode switch, the run Leq.
    c.SunkenBox({156, 318, 262, 410}, 8, art::kDarkBox);
    c.RaisedBox({156, 419, 244, 458}, kBoxRadius, art::kRaised);
    c.SunkenBox({306, 314, 450, 435}, 10, art::kDarkBox);
    LevelSlot(c, {69, 313, 110, 453}, {Centre(323, 336), Centre(346, 359), Centre(369, 383), Centre(403, 416)});
}

void PageArt::Dose(SkinCanvas& c)
{
    // The elapsed box sits one row higher here than kElapsed.
    Common(c, Tab::Dose, kNewTest, {385, 511, 475, 532});
    struct Box {
        CRect value;
        const char* caption;
    };
    // These are the areas for the values; the painted boxes are larger by pad on each side.
    static constexpr Box kBoxes[5] = {
        {{36, 80, 270, 139}, "Dose"},        {{39, 196, 176, 232}, "Proj. Dose"}, {{39, 273, 176, 307}, "TWA"},
        {{39, 355, 176, 383}, "Pas Sq Hrs"}, {{39, 430, 176, 464}, "Cwt Pk"},
    };
    for (int i = 0; i < 5; ++i) {
        const CRect& v = kBoxes[i].value;
        // The first entry is the main value and gets a wider margin, rounder corners and a larger
        // caption.
        const int pad = i == 0 ? 8 : 6;
        c.SunkenBox({v.left - pad, v.top - pad, v.right + pad, v.bottom + pad}, i == 0 ? 10 : 7, art::kValueBox);
        // Ten pixels clear of the painted box. For the first entry, 270 + 8 + 10 puts the caption
        // at column 288, centred on the value's rows.
        const int x = v.right + pad + 10;
        Caption(c, kBoxes[i].caption, {x, v.top, x + 150, v.bottom}, i == 0 ? 26 : 20, kLeft);
    }
    SettingsIcon(c, {384, 149, 447, 213});
    LevelSlot(c, {410, 250, 451, 388}, {Centre(259, 272), Centre(282, 295), Centre(305, 318), Centre(339, 352)});
}

void PageArt::Ln(SkinCanvas& c)
{
    // Moves the new-test box to columns 398 to 463, straight above Start/Stop, instead of its
    // usual place to the left.
    Common(c, Tab::Ln, {398, 412, 464, 432}, kElapsed);
    struct Row {
        CRect percent;  // the tap zone holding n
        CRect level;    // the box the level is written in
    };
    static constexpr Row kRows[5] = {
        {{50, 68, 153, 150}, {195, 82, 419, 135}},   {{74, 175, 150, 239}, {190, 193, 330, 221}},
        {{74, 251, 150, 315}, {190, 269, 330, 297}}, {{74, 331, 150, 393}, {190, 349, 330, 375}},
        {{74, 410, 150, 473}, {190, 428, 330, 455}},
    };
    for (int i = 0; i < 5; ++i) {
        const Row& r = kRows[i];
        c.RaisedBox(r.percent, i == 0 ? 10 : 8, art::kRaised);
        // The large L that makes "L" and the percentage read as Ln.
        const int height = i == 0 ? 70 : 50;
        // Right-aligned in a 42-pixel strip that ends two pixels before the box, so the letter
        // stays next to the percentage whatever its width.
        c.Text("L", {r.percent.left - 44, r.percent.top, r.percent.left - 2, r.percent.bottom}, {"Tahoma", height},
               art::kCaption, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        // The same margins as on the Dose page; the first level box becomes {187, 74, 427, 143}.
        const int pad = i == 0 ? 8 : 6;
        c.SunkenBox({r.level.left - pad, r.level.top - pad, r.level.right + pad, r.level.bottom + pad}, i == 0 ? 10 : 7,
                    art::kValueBox);
    }
    // Starts three rows under the first level box and ends at column 419, the right edge of that
    // level's text area.
    Caption(c, "dBLeq", {195, 146, 419, 168}, 18, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    LevelSlot(c, {412, 237, 453, 376}, {Centre(246, 259), Centre(269, 282), Centre(292, 305), Centre(326, 339)});
}
