/*
 * Makes the layout rows for the widgets that the screens have in common. Rectangles that are the
 * same everywhere are constants here, while ids and the places that vary come from the screen's
 * CommonLayout. Rows leave in the order written here, not by id, and CMeterPage::Build sorts them
 * together with the screen's own. Most labels start empty and get their text from
 * CMeterPage::UpdateCommon.
 */
#include "display/CommonLayout.h"

#include "skin/SkinBitmaps.h"

namespace {

using Kind = WidgetRow::Kind;
using Action = WidgetRow::Action;

constexpr CRect kTabMain{0, 500, 59, 530};
constexpr CRect kTabOctaveLeq{86, 500, 197, 530};
constexpr CRect kTabLeq{200, 500, 260, 530};
constexpr CRect kTabDose{260, 500, 325, 530};
constexpr CRect kTabLn{325, 500, 375, 530};
constexpr CRect kJob{32, 5, 330, 26};
constexpr CRect kArea{83, 28, 330, 47};
// Lies inside kStartButton. The text is a separate label without an action; only the button's row
// carries StartStop.
constexpr CRect kStartText{401, 467, 459, 487};
constexpr CRect kStartButton{398, 454, 464, 501};
constexpr CRect kOverArrow{341, 14, 359, 40};
constexpr CRect kUnderArrow{396, 14, 414, 40};
// Both range texts fill the gap between the two arrows, columns 356 to 399, and overlap each arrow
// by 3 units.
constexpr CRect kOverText{356, 12, 399, 25};
constexpr CRect kUnderText{356, 30, 399, 43};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kLevelGrey = RGB(180, 180, 180);
constexpr COLORREF kJobGrey = RGB(190, 190, 190);
constexpr COLORREF kRangeRed = RGB(255, 64, 64);
constexpr COLORREF kScaleGrey = RGB(200, 200, 200);

}  // namespace

std::vector<WidgetRow> CommonWidgets(const CommonLayout& c)
{
    std::vector<WidgetRow> w;
    auto tab = [&](int id, const CRect& r, Action a) {
        // A screen has no tab button for itself: with tabOctaveLeq at kNone, the octave page gets
        // four tabs.
        if (id != CommonLayout::kNone)
            w.push_back({.id = id, .kind = Kind::Button, .rect = r, .action = a});
    };
    tab(c.tabMain, kTabMain, Action::TabMain);
    tab(c.tabOctaveLeq, kTabOctaveLeq, Action::TabOctaveLeq);
    tab(c.tabLeq, kTabLeq, Action::TabLeq);
    tab(c.tabDose, kTabDose, Action::TabDose);
    tab(c.tabLn, kTabLn, Action::TabLn);
    w.push_back({.id = c.elapsed, .kind = Kind::Label, .rect = c.elapsedRect, .color = kWhite});
    w.push_back({.id = c.levelBar, .kind = Kind::LevelBar, .rect = c.levelBarRect});
    w.push_back({.id = c.liveLevel, .kind = Kind::Label, .rect = c.liveLevelRect, .color = kLevelGrey});
    // With kNone no row is made, and captionRect goes unread.
    if (c.caption != CommonLayout::kNone)
        w.push_back(
            {.id = c.caption, .kind = Kind::Label, .rect = c.captionRect, .color = kLevelGrey, .text = "SPL Meter"});
    // plainJob sets text and alignment together, here and for the area: empty and left-aligned, or
    // a centred placeholder that stays until the first update.
    w.push_back({.id = c.job,
                 .kind = Kind::Label,
                 .rect = kJob,
                 .color = kJobGrey,
                 .text = c.plainJob ? "" : "Job xxxx",
                 .alignLeft = c.plainJob});
    w.push_back({.id = c.area,
                 .kind = Kind::Label,
                 .rect = kArea,
                 .color = kJobGrey,
                 .text = c.plainJob ? "" : "Job Area Description",
                 .alignLeft = c.plainJob});
    w.push_back({.id = c.startText, .kind = Kind::Label, .rect = kStartText});
    // Takes the default black; UpdateCommon then recolours it, grey while a test runs.
    w.push_back({.id = c.testText, .kind = Kind::Label, .rect = c.testTextRect});
    w.push_back({.id = c.startButton, .kind = Kind::Button, .rect = kStartButton, .action = Action::StartStop});
    w.push_back({.id = c.newTest, .kind = Kind::Button, .rect = c.newTestRect, .action = Action::NewTest});
    // The minus sign selects toggle mode for the lit picture, as WidgetRow::picture defines it.
    w.push_back({.id = c.overArrow,
                 .kind = Kind::Button,
                 .rect = kOverArrow,
                 .action = Action::OverArrow,
                 .picture = -skinbmp::kLitOver});
    w.push_back({.id = c.underArrow,
                 .kind = Kind::Button,
                 .rect = kUnderArrow,
                 .action = Action::UnderArrow,
                 .picture = -skinbmp::kLitUnder});
    w.push_back({.id = c.overText, .kind = Kind::Label, .rect = kOverText, .color = kRangeRed});
    w.push_back({.id = c.underText, .kind = Kind::Label, .rect = kUnderText, .color = kRangeRed});
    // The four labels share their left and right edges and take top and bottom from their own row.
    // On the octave page label 0 gets id 34 and the rectangle 15, 323, 50, 336. Build looks them
    // up by the same firstScale + i, so the ids must stay consecutive.
    for (int i = 0; i < 4; ++i) {
        const CommonLayout::ScaleRow& row = c.scaleRows[std::size_t(i)];
        const CRect r{c.scaleLeft, row.top, c.scaleRight, row.bottom};
        w.push_back({.id = c.firstScale + i, .kind = Kind::Label, .rect = r, .color = kScaleGrey});
    }
    return w;
}
