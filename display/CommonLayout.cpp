/*
 * Turns one screen's CommonLayout into the rows for its shared widgets. Rectangles that are the
 * same on each screen come from the constants, while ids and the remaining rectangles come from
 * the argument. Rows are appended in a fixed order, tabs first and scale labels last, and nothing
 * is kept between calls.
 */
#include "display/CommonLayout.h"

#include "skin/SkinBitmaps.h"

namespace {

using Kind = WidgetRow::Kind;
using Action = WidgetRow::Action;

// The tabs share one strip from y 500 to 530. Right edges are exclusive, so kTabLeq ending at 260
// and kTabDose starting there do not overlap.
constexpr CRect kTabMain{0, 500, 59, 530};
constexpr CRect kTabOctaveLeq{86, 500, 197, 530};
constexpr CRect kTabLeq{200, 500, 260, 530};
constexpr CRect kTabDose{260, 500, 325, 530};
constexpr CRect kTabLn{325, 500, 375, 530};
constexpr CRect kJob{32, 5, 330, 26};
constexpr CRect kArea{83, 28, 330, 47};
constexpr CRect kStartText{401, 467, 459, 487};
// Encloses kStartText, so the text lies within the button's area.
constexpr CRect kStartButton{398, 454, 464, 501};
constexpr CRect kOverArrow{341, 14, 359, 40};
constexpr CRect kUnderArrow{396, 14, 414, 40};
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
        // A tab without an id gets no row, so the length of the list varies by screen; the caption
        // is treated the same way.
        if (id != CommonLayout::kNone)
            w.push_back({id, Kind::Button, r, a});
    };
    tab(c.tabMain, kTabMain, Action::TabMain);
    tab(c.tabOctaveLeq, kTabOctaveLeq, Action::TabOctaveLeq);
    tab(c.tabLeq, kTabLeq, Action::TabLeq);
    tab(c.tabDose, kTabDose, Action::TabDose);
    tab(c.tabLn, kTabLn, Action::TabLn);
    w.push_back({c.elapsed, Kind::Label, c.elapsedRect, Action::None, 0, kWhite});
    w.push_back({c.levelBar, Kind::LevelBar, c.levelBarRect});
    w.push_back({c.liveLevel, Kind::Label, c.liveLevelRect, Action::None, 0, kLevelGrey});
    if (c.caption != CommonLayout::kNone)
        w.push_back({c.caption, Kind::Label, c.captionRect, Action::None, 0, kLevelGrey, "SPL Meter"});
    w.push_back({c.job, Kind::Label, kJob, Action::None, 0, kJobGrey, c.plainJob ? "" : "Job xxxx", c.plainJob});
    w.push_back(
        {c.area, Kind::Label, kArea, Action::None, 0, kJobGrey, c.plainJob ? "" : "Job Area Description", c.plainJob});
    w.push_back({c.startText, Kind::Label, kStartText});
    w.push_back({c.testText, Kind::Label, c.testTextRect});
    w.push_back({c.startButton, Kind::Button, kStartButton, Action::StartStop});
    w.push_back({c.newTest, Kind::Button, c.newTestRect, Action::NewTest});
    // Negating the picture number puts both arrows in toggle mode; the other buttons keep the
    // default 0.
    w.push_back({c.overArrow, Kind::Button, kOverArrow, Action::OverArrow, -skinbmp::kLitOver});
    w.push_back({c.underArrow, Kind::Button, kUnderArrow, Action::UnderArrow, -skinbmp::kLitUnder});
    w.push_back({c.overText, Kind::Label, kOverText, Action::None, 0, kRangeRed});
    w.push_back({c.underText, Kind::Label, kUnderText, Action::None, 0, kRangeRed});
    // The ids run on from firstScale: 40 there gives 40 to 43, so the three ids after it must be
    // kept for these labels.
    for (int i = 0; i < 4; ++i) {
        const CRect r{c.scaleLeft, c.scaleRows[std::size_t(i)][0], c.scaleRight, c.scaleRows[std::size_t(i)][1]};
        w.push_back({c.firstScale + i, Kind::Label, r, Action::None, 0, kScaleGrey});
    }
    return w;
}
