#include "display/COctaveLeqPage.h"

#include "display/ReadoutText.h"
#include "meter/MeterState.h"
#include "skin/CSkinBarChart.h"
#include "skin/CSkinLabel.h"
#include "skin/SkinBitmaps.h"

namespace {

using Kind = WidgetRow::Kind;
using Action = WidgetRow::Action;

const CommonLayout kCommon{
    2,
    CommonLayout::kNone,
    1,
    3,
    4,
    5,
    6,
    7,
    8,
    24,
    25,
    26,
    27,
    28,
    29,
    30,
    31,
    32,
    33,
    34,
    {385, 512, 475, 533},
    {69, 313, 110, 453},
    {54, 462, 120, 476},
    {55, 478, 119, 490},
    {326, 459, 383, 471},
    {323, 455, 388, 475},
    15,
    50,
    {{{323, 336}, {346, 359}, {369, 383}, {403, 416}}},
    false,
};

constexpr CRect kBands[kBandCount] = {
    {26, 262, 70, 296},   {73, 262, 117, 296},  {122, 262, 163, 296}, {167, 262, 212, 296}, {216, 262, 258, 296},
    {263, 262, 305, 296}, {309, 262, 353, 296}, {357, 262, 400, 296}, {405, 262, 452, 296},
};

constexpr const char* kBandNames[kBandCount] = {"31 Hz", "63 Hz", "125 Hz", "250 Hz", "500 Hz",
                                                "1 kHz", "2 kHz", "4 kHz",  "8 kHz"};

constexpr COLORREF kBandGrey = RGB(210, 210, 210);
// Nine bars, one every 11 axis units.
constexpr double kBarSpacing = 11.0;

}  // namespace

COctaveLeqPage::COctaveLeqPage(CWnd* view) : CMeterPage(skinbmp::kOctaveSkin, view) {}

const CommonLayout& COctaveLeqPage::Common() const { return kCommon; }

const char* COctaveLeqPage::BandName(int bar) { return bar >= 0 && bar < kBandCount ? kBandNames[bar] : ""; }

std::vector<WidgetRow> COctaveLeqPage::OwnWidgets() const
{
    std::vector<WidgetRow> w = {
        {kBarChartId, Kind::BarChart, {23, 61, 451, 255}},
        {9, Kind::Label, {314, 322, 443, 375}, Action::None, 0, RGB(200, 200, 200)},
        {10, Kind::Label, {348, 388, 405, 420}, Action::None, 0, RGB(140, 140, 140), "Leq"},
        {11, Kind::Label, {168, 330, 250, 350}, Action::None, 0, kBandGrey},
        {12, Kind::Label, {168, 382, 228, 401}, Action::None, 0, kBandGrey, BandName(kStartBand)},
        {kShortCumId, Kind::Button, {156, 419, 244, 458}, Action::ShortCum},
        {23,
         Kind::Label,
         {167, 429, 233, 450},
         Action::None,
         0,
         RGB(71, 71, 71),
         ModeName(TheMeter().m_octaveCumulative)},
    };
    for (int i = 0; i < kBandCount; ++i)
        w.push_back({kFirstBandId + i, Kind::Button, kBands[i], Action::SelectBand});
    return w;
}

SkinCallback COctaveLeqPage::OwnCallback(WidgetRow::Action action) const
{
    if (action == Action::SelectBand)
        return &OnSelectBand;
    if (action == Action::ShortCum)
        return &OnOctaveShortCum;
    return nullptr;
}

void COctaveLeqPage::SetUpChart(CSkinWidget* holder, double yMin, double yMax)
{
    if (auto* bars = dynamic_cast<CSkinBarChart*>(holder))
        ApplyChartSettings(bars->chart, yMin, yMax);
}

void COctaveLeqPage::ApplyChartSettings(CBarChart& chart, double yMin, double yMax)
{
    chart.axisColor = RGB(255, 40, 40);
    chart.backColor = RGB(0, 0, 0);
    chart.gridColor = RGB(255, 153, 71);
    chart.vGrid = false;
    chart.xStep = 6.0;
    chart.xMin = -10.0;
    chart.xMax = 88.0;
    chart.hGrid = true;
    chart.yStep = 15.0;
    chart.yMin = yMin;
    chart.yMax = yMax;
    chart.selectedBand = kStartBand;
}

void COctaveLeqPage::Bind()
{
    m_barChart = dynamic_cast<CSkinBarChart*>(Find(kBarChartId));
    m_runLeq = LabelAt(9);
    m_bandLevel = LabelAt(11);
    m_bandName = LabelAt(12);
    m_mode = LabelAt(23);
}

void COctaveLeqPage::Update()
{
    CMeterState& m = TheMeter();
    UpdateCommon(m);
    const IntervalRecord* r = m.m_newestRecord;
    if (!r || !m_barChart)
        return;
    m_runLeq->SetText(readout::Format("%.1lf", double(r->levelA.eq)));
    // Always the interval level of the band, whatever the bars show.
    const int band = m_barChart->chart.selectedBand;
    if (band >= 0 && band < kBandCount)
        m_bandLevel->SetText(readout::Format("%.1lf dB", double(r->bandEqs[kBandCount - 1 - band])));
    float values[kBandCount];
    const float* source = m.m_octaveCumulative == 0 ? r->bandEqs : r->bandEq;
    for (int i = 0; i < kBandCount; ++i)
        values[i] = source[kBandCount - 1 - i];
    m_barChart->chart.SetValues(values, kBandCount, kBarSpacing);
}

void COctaveLeqPage::SelectBand(int bar)
{
    if (bar < 0 || bar >= kBandCount || !m_barChart)
        return;
    m_barChart->chart.selectedBand = bar;
    m_bandName->SetText(BandName(bar));
}

void COctaveLeqPage::ToggleShortCum()
{
    CMeterState& m = TheMeter();
    m.m_octaveCumulative = m.m_octaveCumulative != 0 ? 0 : 1;
    m_mode->SetText(ModeName(m.m_octaveCumulative));
}

void COctaveLeqPage::OnSelectBand(void* owner, int id, int)
{
    static_cast<COctaveLeqPage*>(owner)->SelectBand(id - kFirstBandId);
}

void COctaveLeqPage::OnOctaveShortCum(void* owner, int, int) { static_cast<COctaveLeqPage*>(owner)->ToggleShortCum(); }
