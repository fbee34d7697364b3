#include "display/CDosePage.h"

#include "display/ReadoutText.h"
#include "meter/MeterState.h"
#include "skin/CDoseSettingsPanel.h"
#include "skin/CSkinLabel.h"
#include "skin/SkinBitmaps.h"

namespace {

using Kind = WidgetRow::Kind;
using Action = WidgetRow::Action;

const CommonLayout kCommon{
    1,
    0,
    2,
    CommonLayout::kNone,
    3,
    4,
    5,
    6,
    7,
    13,
    14,
    16,
    17,
    18,
    19,
    20,
    21,
    22,
    23,
    24,
    {385, 511, 475, 532},
    {410, 250, 451, 388},
    {395, 403, 463, 415},
    {395, 418, 463, 432},
    {326, 459, 383, 471},
    {323, 455, 388, 475},
    352,
    387,
    {{{259, 272}, {282, 295}, {305, 318}, {339, 352}}},
    false,
};

constexpr int kFirstFigureId = 8;

}  // namespace

CDosePage::CDosePage(CWnd* view) : CMeterPage(skinbmp::kDoseSkin, view) {}

const CommonLayout& CDosePage::Common() const { return kCommon; }

std::vector<WidgetRow> CDosePage::OwnWidgets() const
{
    return {
        {kFirstFigureId, Kind::Label, {36, 80, 270, 139}},
        {kFirstFigureId + 1, Kind::Label, {39, 196, 176, 232}},
        {kFirstFigureId + 2, Kind::Label, {39, 273, 176, 307}},
        {kFirstFigureId + 3, Kind::Label, {39, 355, 176, 383}},
        {kFirstFigureId + 4, Kind::Label, {39, 430, 176, 464}},
        {kSettingsId, Kind::Button, {384, 149, 447, 213}, Action::DoseSettings},
    };
}

void CDosePage::Bind()
{
    for (int i = 0; i < 5; ++i)
        m_figures[std::size_t(i)] = LabelAt(kFirstFigureId + i);
}

void CDosePage::Update()
{
    CMeterState& m = TheMeter();
    UpdateCommon(m);
    const IntervalRecord* r = m.m_newestRecord;
    if (!r)
        return;
    m_figures[0]->SetText(readout::Format("%.1lf", double(r->dose)));
    m_figures[1]->SetText(readout::Format("%.1lf", double(r->projectedDose)));
    m_figures[2]->SetText(readout::Format("%.1lf", double(r->avgLevel)));
    m_figures[3]->SetText(readout::Format("%.1e", double(r->exposure)));
    // The run peak, not the interval's.
    m_figures[4]->SetText(readout::Format("%.1lf", double(r->levelC.pk)));
}

void CDosePage::EditDoseSettings(CWnd* view)
{
    // Afresh for each use: no rate chosen, both numbers empty.
    CDoseSettingsPanel panel;
    if (panel.RunModal(view, CDoseSettingsPanel::kRect) != 0)
        return;
    CMeterState& m = TheMeter();
    bool chosen = false;
    if (panel.exchangeRate >= 3 && panel.exchangeRate <= 5) {
        m.m_doseExchangeRate = panel.exchangeRate;
        chosen = true;
    }
    if (panel.threshold >= 0) {
        m.m_doseThreshold = float(panel.threshold);
        chosen = true;
    }
    if (panel.criterion >= 0) {
        m.m_doseCriterion = float(panel.criterion);
        chosen = true;
    }
    if (chosen)
        m.SetDoseParameters(m.m_doseCriterion, m.m_doseThreshold, m.m_doseExchangeRate);
}
