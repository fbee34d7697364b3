/*
 * Shows the nine octave band levels of the newest record as bars, with one selected band as a
 * number and the run LAeq. The record's arrays run from high to low frequency and the bars from
 * low to high, so bar i reads element kBandCount - 1 - i. Taps arrive through static callbacks
 * that change the chart's selected band or the meter's short/cumulative flag and rewrite the
 * matching label at once. The bars and the band level follow at the next Update.
 */
#include "display/COctaveLeqPage.h"

#include "display/ReadoutText.h"
#include "meter/MeterState.h"
#include "skin/CSkinBarChart.h"
#include "skin/CSkinLabel.h"
#include "skin/SkinBitmaps.h"

namespace {

using Kind = WidgetRow::Kind;
using Action = WidgetRow::Action;

// These ids share one number space with the rows of OwnWidgets, which take 0 and 9 to 23. The
// scale labels use four ids from firstScale, 34 to 37.
constexpr CommonLayout kCommon{
    .tabMain = 2,
    .tabOctaveLeq = CommonLayout::kNone,
    .tabLeq = 1,
    .tabDose = 3,
    .tabLn = 4,
    .elapsed = 5,
    .levelBar = 6,
    .liveLevel = 7,
    .caption = 8,
    .job = 24,
    .area = 25,
    .startText = 26,
    .testText = 27,
    .startButton = 28,
    .newTest = 29,
    .overArrow = 30,
    .underArrow = 31,
    .overText = 32,
    .underText = 33,
    .firstScale = 34,
    .elapsedRect = {385, 512, 475, 533},
    .levelBarRect = {69, 313, 110, 453},
    .liveLevelRect = {54, 462, 120, 476},
    .captionRect = {55, 478, 119, 490},
    .testTextRect = {326, 459, 383, 471},
    .newTestRect = {323, 455, 388, 475},
    .scaleLeft = 15,
    .scaleRight = 50,
    .scaleRows = {{{.top = 323, .bottom = 336},
                   {.top = 346, .bottom = 359},
                   {.top = 369, .bottom = 383},
                   {.top = 403, .bottom = 416}}},
    .plainJob = false,
};

// Tap areas by bar index, left to right, in the same order as kBandNames.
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
    // The starting band name must match the selectedBand set in ApplyChartSettings. The mode text
    // comes from the meter, so a newly built page shows the mode already chosen. Labels 9 and 11
    // stay empty until a record exists.
    std::vector<WidgetRow> w = {
        {.id = kBarChartId, .kind = Kind::BarChart, .rect = {23, 61, 451, 255}},
        {.id = 9, .kind = Kind::Label, .rect = {314, 322, 443, 375}, .color = RGB(200, 200, 200)},
        {.id = 10, .kind = Kind::Label, .rect = {348, 388, 405, 420}, .color = RGB(140, 140, 140), .text = "Leq"},
        {.id = 11, .kind = Kind::Label, .rect = {168, 330, 250, 350}, .color = kBandGrey},
        {.id = 12, .kind = Kind::Label, .rect = {168, 382, 250, 401}, .color = kBandGrey, .text = BandName(kStartBand)},
        {.id = kShortCumId, .kind = Kind::Button, .rect = {156, 419, 244, 458}, .action = Action::ShortCum},
        {.id = 23,
         .kind = Kind::Label,
         .rect = {167, 429, 233, 450},
         .color = RGB(71, 71, 71),
         .text = ModeName(TheMeter().m_octaveCumulative)},
    };
    // OnSelectBand undoes this numbering: id 20 less kFirstBandId 13 is bar 7, "4 kHz".
    for (int i = 0; i < kBandCount; ++i)
        w.push_back({.id = kFirstBandId + i, .kind = Kind::Button, .rect = kBands[i], .action = Action::SelectBand});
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
    // The holder comes as the base widget type; one that is not a bar chart is left alone.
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
    // The axis goes with kBarSpacing: the eight gaps between nine bars, 8 * 11, come to 88.
    chart.xMin = -10.0;
    chart.xMax = 88.0;
    chart.hGrid = true;
    chart.yStep = 15.0;
    chart.yMin = yMin;
    chart.yMax = yMax;
    // The chart holds the selection, not the page. Applying the settings again moves the cursor
    // back to this band but leaves the name label as it was.
    chart.selectedBand = kStartBand;
}

// The literal ids repeat those in OwnWidgets and must change with them, or the pointers end up
// null or on the wrong label.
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
    // Without a record the shared readouts are already refreshed, and the page's own labels and
    // bars keep what they had.
    const IntervalRecord* r = m.m_newestRecord;
    if (!r || !m_barChart)
        return;
    m_runLeq->SetText(readout::Format("%.1lf", double(r->levelA.eq)));
    // Always the interval level of the band, whatever the bars show.
    const int band = m_barChart->chart.selectedBand;
    // Reversed index: band 7 (4 kHz) reads bandEqs[1], and band 0 (31 Hz) reads bandEqs[8].
    if (band >= 0 && band < kBandCount)
        m_bandLevel->SetText(readout::Format("%.1lf dB", double(r->bandEqs[kBandCount - 1 - band])));
    float values[kBandCount];
    // Zero picks the interval levels, and other values the run levels, the same test as in
    // ModeName.
    const float* source = m.m_octaveCumulative == 0 ? r->bandEqs : r->bandEq;
    for (int i = 0; i < kBandCount; ++i)
        values[i] = source[kBandCount - 1 - i];
    m_barChart->chart.SetValues(values, kBandCount, kBarSpacing);
}

void COctaveLeqPage::SelectBand(int bar)
{
    // A bar outside 0 to 8, or a page without its chart, leaves both the cursor and the name
    // unchanged.
    if (bar < 0 || bar >= kBandCount || !m_barChart)
        return;
    m_barChart->chart.selectedBand = bar;
    m_bandName->SetText(BandName(bar));
}

void COctaveLeqPage::ToggleShortCum()
{
    CMeterState& m = TheMeter();
    // Any nonzero value goes to 0, so the flag is 0 or 1 afterwards. It lives in the meter state
    // and so outlasts this page.
    m.m_octaveCumulative = m.m_octaveCumulative != 0 ? 0 : 1;
    m_mode->SetText(ModeName(m.m_octaveCumulative));
}

void COctaveLeqPage::OnSelectBand(void* owner, int id, int)
{
    // Build passes the page as owner for the screen's own actions, which this cast relies on.
    static_cast<COctaveLeqPage*>(owner)->SelectBand(id - kFirstBandId);
}

void COctaveLeqPage::OnOctaveShortCum(void* owner, int, int) { static_cast<COctaveLeqPage*>(owner)->ToggleShortCum(); }
