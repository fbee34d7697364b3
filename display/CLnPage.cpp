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
const CommonLayout kCommon{
    0,
    1,
    2,
    3,
    CommonLayout::kNone,
    4,
    5,
    35,
    CommonLayout::kNone,
    6,
    7,
    23,
    24,
    25,
    26,
    27,
    28,
    29,
    30,
    31,
    {385, 512, 475, 533},
    {412, 237, 453, 376},
    {397, 389, 465, 401},
    {},
    {401, 416, 459, 428},
    {398, 412, 464, 432},
    355,
    390,
    {{{246, 259}, {269, 282}, {292, 305}, {326, 339}}},
    false,
};

constexpr int kFirstPercentId = 13;
constexpr int kFirstLevelId = 18;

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
        w.push_back({kFirstEditId + i, Kind::Button, kEdit[i], Action::EditLnPercent});
        w.push_back({kFirstPercentId + i, Kind::Label, kPercent[i]});
        w.push_back({kFirstLevelId + i, Kind::Label, kLevel[i], Action::None, 0, RGB(240, 240, 240)});
    }
    return w;
}

void CLnPage::Bind()
{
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
    keypad.value = m.m_lnPercent[row];
    keypad.RunModal(view, CKeypadPanel::kRect);
    m.m_lnPercent[row] = keypad.value;
}
