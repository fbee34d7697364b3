/*
 * Shows five percentages, each with the level the meter computes for it, and lets the user edit
 * the percentages. These are kept in the shared meter state, so EditPercent only stores a number
 * there and the new level appears when Update next asks the meter for it. Rows are numbered from 0
 * throughout, and the same row number indexes the rectangles, the widget ids, the label pointers
 * and the stored percentages.
 */
#include "display/CLnPage.h"

#include "display/ReadoutText.h"
#include "meter/MeterState.h"
#include "skin/CKeypadPanel.h"
#include "skin/CSkinLabel.h"
#include "skin/SkinBitmaps.h"

namespace {

using Kind = WidgetRow::Kind;
using Action = WidgetRow::Action;

// No "SPL Meter" caption here, and Start/Stop and the test number stand one
// above the other on the right.
constexpr CommonLayout kCommon{
    .tabMain = 0,
    .tabOctaveLeq = 1,
    .tabLeq = 2,
    .tabDose = 3,
    .tabLn = CommonLayout::kNone,
    .elapsed = 4,
    .levelBar = 5,
    .liveLevel = 35,
    .caption = CommonLayout::kNone,
    .job = 6,
    .area = 7,
    .startText = 23,
    .testText = 24,
    .startButton = 25,
    .newTest = 26,
    .overArrow = 27,
    .underArrow = 28,
    .overText = 29,
    .underText = 30,
    .firstScale = 31,
    .elapsedRect = {385, 512, 475, 533},
    .levelBarRect = {412, 237, 453, 376},
    .liveLevelRect = {397, 389, 465, 401},
    .captionRect = {},
    .testTextRect = {401, 416, 459, 428},
    .newTestRect = {398, 412, 464, 432},
    .scaleLeft = 355,
    .scaleRight = 390,
    .scaleRows = {{{.top = 246, .bottom = 259},
                   {.top = 269, .bottom = 282},
                   {.top = 292, .bottom = 305},
                   {.top = 326, .bottom = 339}}},
    .plainJob = false,
};

// Three runs of five ids lie side by side: edit buttons 8 to 12, percentages 13 to 17, levels 18
// to 22. kCommon goes on at 23, so a sixth row would need all of these renumbered.
constexpr int kFirstPercentId = 13;
constexpr int kFirstLevelId = 18;

// Each edit rectangle encloses the percentage of its row in kPercent, while the level in kLevel
// lies to the right of it and is not part of the button. The first row is larger than the other
// four.
constexpr CRect kEdit[CLnPage::kRows] = {
    {50, 68, 153, 150}, {74, 175, 150, 239}, {74, 251, 150, 315}, {74, 331, 150, 393}, {74, 410, 150, 473},
};
constexpr CRect kPercent[CLnPage::kRows] = {
    {61, 92, 140, 127}, {80, 193, 141, 221}, {80, 269, 141, 297}, {80, 349, 141, 375}, {80, 428, 141, 455},
};
constexpr CRect kLevel[CLnPage::kRows] = {
    {195, 82, 419, 135}, {190, 193, 330, 221}, {190, 269, 330, 297}, {190, 349, 330, 375}, {190, 428, 330, 455},
};

}  // namespace

CLnPage::CLnPage(CWnd* view) : CMeterPage(skinbmp::kLnSkin, view) {}

const CommonLayout& CLnPage::Common() const { return kCommon; }

std::vector<WidgetRow> CLnPage::OwnWidgets() const
{
    std::vector<WidgetRow> w;
    for (int i = 0; i < kRows; ++i) {
        w.push_back({.id = kFirstEditId + i, .kind = Kind::Button, .rect = kEdit[i], .action = Action::EditLnPercent});
        w.push_back({.id = kFirstPercentId + i, .kind = Kind::Label, .rect = kPercent[i]});
        w.push_back({.id = kFirstLevelId + i, .kind = Kind::Label, .rect = kLevel[i], .color = RGB(240, 240, 240)});
    }
    return w;
}

void CLnPage::Bind()
{
    // The ids are computed as in OwnWidgets: row 2 finds its percentage at 15 and its level at 20.
    // Update uses the pointers unchecked, so both places must change together.
    for (int i = 0; i < kRows; ++i) {
        m_percents[std::size_t(i)] = LabelAt(kFirstPercentId + i);
        m_levels[std::size_t(i)] = LabelAt(kFirstLevelId + i);
    }
}

void CLnPage::Update()
{
    CMeterState& m = TheMeter();
    UpdateCommon(m);
    for (int i = 0; i < kRows; ++i) {
        // The levels come from the meter's percentiles and not from the newest record, so no test
        // for a record is needed here. Every Update asks for all five again.
        const std::int32_t n = m.m_lnPercent[i];
        m_percents[std::size_t(i)]->SetText(std::to_string(n));
        m_levels[std::size_t(i)]->SetText(readout::Format("%.2f", double(m.Percentile(float(n)))));
    }
}

void CLnPage::EditPercent(int row, CWnd* view)
{
    if (row < 0 || row >= kRows)
        return;
    CMeterState& m = TheMeter();
    CKeypadPanel keypad;
    // The keypad opens with the row's present percentage, and a nonzero result leaves that
    // percentage in place.
    keypad.value = m.m_lnPercent[row];
    if (keypad.RunModal(view, CKeypadPanel::kRect) != 0)
        return;
    m.m_lnPercent[row] = keypad.value;
}
