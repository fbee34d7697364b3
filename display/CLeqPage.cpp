#include "display/CLeqPage.h"

#include "display/FormatMetric.h"
#include "meter/MeterState.h"
#include "skin/CMetricPickerPanel.h"
#include "skin/CSkinLabel.h"
#include "skin/SkinBitmaps.h"

namespace {

using Kind = WidgetRow::Kind;
using Action = WidgetRow::Action;

const CommonLayout kCommon{
    1,
    0,
    CommonLayout::kNone,
    2,
    3,
    4,
    5,
    6,
    7,
    14,
    15,
    19,
    20,
    21,
    22,
    23,
    24,
    25,
    26,
    27,
    {385, 512, 475, 533},
    {409, 250, 451, 388},
    {396, 403, 460, 416},
    {396, 418, 460, 429},
    {326, 459, 383, 471},
    {323, 455, 388, 475},
    351,
    386,
    {{{259, 272}, {282, 295}, {305, 318}, {339, 352}}},
    false,
};

constexpr COLORREF kCaptionGrey = RGB(180, 180, 180);

}  // namespace

CLeqPage::CLeqPage(CWnd* view) : CMeterPage(skinbmp::kLeqSkin, view) {}

const CommonLayout& CLeqPage::Common() const { return kCommon; }

std::vector<WidgetRow> CLeqPage::OwnWidgets() const
{
    return {
        {8, Kind::Label, {41, 100, 259, 186}},
        {9, Kind::Label, {290, 139, 430, 171}, Action::None, 0, kCaptionGrey, "dBAL"},
        {10, Kind::Label, {35, 264, 170, 310}},
        {11, Kind::Label, {199, 279, 315, 305}, Action::None, 0, kCaptionGrey, "dBZS"},
        {12, Kind::Label, {35, 367, 170, 413}},
        {13, Kind::Label, {199, 386, 315, 410}, Action::None, 0, kCaptionGrey, "dBCI"},
        {kFirstPickId, Kind::Button, {22, 80, 282, 207}, Action::PickLeqMetric},
        {kFirstPickId + 1, Kind::Button, {25, 241, 190, 335}, Action::PickLeqMetric},
        {kFirstPickId + 2, Kind::Button, {25, 344, 190, 439}, Action::PickLeqMetric},
    };
}

void CLeqPage::Bind()
{
    for (int i = 0; i < 3; ++i) {
        m_values[std::size_t(i)] = LabelAt(8 + 2 * i);
        m_names[std::size_t(i)] = LabelAt(9 + 2 * i);
    }
}

void CLeqPage::Update()
{
    CMeterState& m = TheMeter();
    UpdateCommon(m);
    for (int i = 0; i < 3; ++i) {
        const auto code = unsigned(m.m_boxMetric[i]);
        m_values[std::size_t(i)]->SetText(FormatMetric(m.m_newestRecord, code, true, false));
        m_names[std::size_t(i)]->SetText(FormatMetric(m.m_newestRecord, code, false, true));
    }
}

void CLeqPage::PickMetric(int box, CWnd* view)
{
    if (box < 0 || box > 2)
        return;
    CMeterState& m = TheMeter();
    CMetricPickerPanel panel;
    panel.code = m.m_boxMetric[box];
    panel.RunModal(view, CMetricPickerPanel::kRect);
    m.m_boxMetric[box] = panel.code;
}
