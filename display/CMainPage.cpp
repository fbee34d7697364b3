/*
 * Runs the main screen: a level history with event markers, three small metric lines and one large
 * value. The choice of metrics is kept in the shared meter state, where PickMetric and
 * OnCycleMainValue change it and from where Update reads it. Bind looks up the chart and the
 * labels by id and must come before Update, which uses the labels unchecked. The chart is fed
 * separately: Update does not touch it, while ApplyChartSettings sets it up and AddMarker passes
 * event codes to it.
 */
#include "display/CMainPage.h"

#include "display/FormatMetric.h"
#include "display/MetricCode.h"
#include "display/ReadoutText.h"
#include "meter/MeterState.h"
#include "skin/CMetricPickerPanel.h"
#include "skin/CSkinLabel.h"
#include "skin/CSkinStripChart.h"
#include "skin/SkinBitmaps.h"

namespace {

using Kind = WidgetRow::Kind;
using Action = WidgetRow::Action;

constexpr CommonLayout kCommon{
    .tabMain = CommonLayout::kNone,
    .tabOctaveLeq = 8,
    .tabLeq = 9,
    .tabDose = 10,
    .tabLn = 11,
    .elapsed = 7,
    .levelBar = 1,
    .liveLevel = 12,
    .caption = 13,
    .job = 24,
    .area = 25,
    .startText = 29,
    .testText = 30,
    .startButton = 31,
    .newTest = 32,
    .overArrow = 34,
    .underArrow = 35,
    .overText = 36,
    .underText = 37,
    .firstScale = 38,
    .elapsedRect = {385, 512, 475, 533},
    .levelBarRect = {67, 317, 108, 456},
    .liveLevelRect = {54, 462, 120, 476},
    .captionRect = {55, 478, 119, 490},
    .testTextRect = {326, 459, 383, 471},
    .newTestRect = {323, 455, 388, 475},
    .scaleLeft = 10,
    .scaleRight = 45,
    .scaleRows = {{{.top = 326, .bottom = 339},
                   {.top = 349, .bottom = 362},
                   {.top = 371, .bottom = 384},
                   {.top = 406, .bottom = 419}}},
    .plainJob = true,
};

// Places of the ten marker buttons, in the order of their ids; the last is wider than the others.
constexpr CRect kMarkers[10] = {
    {53, 262, 88, 297},   {90, 262, 123, 297},  {126, 262, 157, 297}, {161, 262, 192, 297}, {196, 262, 226, 297},
    {231, 262, 262, 297}, {266, 262, 297, 297}, {301, 262, 332, 297}, {336, 262, 367, 297}, {371, 262, 421, 297},
};

}  // namespace

CMainPage::CMainPage(CWnd* view) : CMeterPage(skinbmp::kMainSkin, view) {}

const CommonLayout& CMainPage::Common() const { return kCommon; }

std::vector<WidgetRow> CMainPage::OwnWidgets() const
{
    std::vector<WidgetRow> w = {
        {.id = kStripChartId, .kind = Kind::StripChart, .rect = {24, 64, 450, 254}},
        {.id = 2, .kind = Kind::Label, .rect = {314, 322, 443, 375}, .color = RGB(200, 200, 200)},
        {.id = 3, .kind = Kind::Label, .rect = {317, 390, 436, 418}, .color = RGB(140, 140, 140)},
        {.id = 4, .kind = Kind::Label, .rect = {150, 340, 253, 360}, .color = RGB(64, 64, 64)},
        {.id = 5, .kind = Kind::Label, .rect = {150, 395, 228, 410}, .color = RGB(64, 64, 64)},
        {.id = 6, .kind = Kind::Label, .rect = {150, 440, 227, 455}, .color = RGB(64, 64, 64)},
        {.id = kFirstPickId, .kind = Kind::Button, .rect = {144, 324, 259, 370}, .action = Action::PickMainMetric},
        {.id = kFirstPickId + 1, .kind = Kind::Button, .rect = {144, 381, 234, 419}, .action = Action::PickMainMetric},
        {.id = kFirstPickId + 2, .kind = Kind::Button, .rect = {144, 426, 233, 465}, .action = Action::PickMainMetric},
        {.id = kCycleId, .kind = Kind::Button, .rect = {306, 314, 450, 435}, .action = Action::CycleMainValue},
    };
    // The ids run on from kFirstMarkerId in the order of kMarkers, and MarkerCode relies on this
    // when it turns an id back into a code.
    for (int i = 0; i < 10; ++i)
        w.push_back({.id = kFirstMarkerId + i, .kind = Kind::Button, .rect = kMarkers[i], .action = Action::Marker});
    return w;
}

// Cycling the large value is the one action here with a callback of its own; for the others the
// page returns null.
SkinCallback CMainPage::OwnCallback(WidgetRow::Action action) const
{
    return action == Action::CycleMainValue ? &OnCycleMainValue : nullptr;
}

// A holder that is null or is not a strip chart is passed over silently, because the cast then
// gives null.
void CMainPage::SetUpChart(CSkinWidget* holder, double yMin, double yMax)
{
    if (auto* strip = dynamic_cast<CSkinStripChart*>(holder))
        ApplyChartSettings(strip->chart, yMin, yMax);
}

// Besides setting colours and ranges this empties the chart: the first reset drops the history and
// all markers. Calling it on a chart in use therefore loses its trace. The second reset, after the
// level range is set, drops only the trace layer, which may have been drawn to the old scale.
void CMainPage::ApplyChartSettings(CStripChart& chart, double yMin, double yMax)
{
    chart.axisColor = RGB(255, 153, 71);
    chart.gridColor = RGB(240, 220, 100);
    chart.xStep = 6.0;
    chart.xMin = 0.0;
    chart.xMax = 50.0;
    chart.ResetChart(true);
    chart.hGrid = true;
    chart.yStep = 15.0;
    chart.yMin = yMin;
    chart.yMax = yMax;
    chart.ResetChart(false);
}

void CMainPage::Bind()
{
    // This stays null if the widget is missing or of another kind, which is why AddMarker tests it
    // first.
    m_stripChart = dynamic_cast<CSkinStripChart*>(Find(kStripChartId));
    m_largeValue = LabelAt(2);
    m_largeName = LabelAt(3);
    for (int i = 0; i < 3; ++i)
        m_lines[std::size_t(i)] = LabelAt(4 + i);
}

// The first marker button gives 1, the next 2 and so on, but the tenth gives 0 and not 10. An id
// that belongs to no marker button gives -1, which must be told apart from the valid code 0.
int CMainPage::MarkerCode(int id)
{
    if (id >= kFirstMarkerId && id < kMarkerTenId)
        return id - kFirstMarkerId + 1;
    return id == kMarkerTenId ? 0 : -1;
}

// From 0 the choice goes up to 5 and then back to 0. A negative number climbs by one for each tap
// until it reaches the normal range.
std::int32_t CMainPage::NextBigBoxChoice(std::int32_t choice)
{
    // One on, and whatever comes above 5 wraps to LAeq (an edited settings
    // file may hold any number; INT32_MAX must not overflow).
    return choice >= 5 ? 0 : choice + 1;
}

// The default covers 5 and also every number out of range, so a stored 9 or -2 shows LZeqs instead
// of failing. From 9 the next tap leads to 0, as it does from 5.
unsigned CMainPage::BigBoxCode(std::int32_t choice)
{
    switch (choice) {
    case 0:
        return metric::LAeq;
    case 1:
        return metric::LAeqs;
    case 2:
        return metric::LCeq;
    case 3:
        return metric::LCeqs;
    case 4:
        return metric::LZeq;
    default:
        return metric::LZeqs;
    }
}

void CMainPage::Update()
{
    CMeterState& m = TheMeter();
    UpdateCommon(m);
    for (int i = 0; i < 3; ++i)
        m_lines[std::size_t(i)]->SetText(FormatMetric(m.m_newestRecord, unsigned(m.m_lineMetric[i]), true, true));
    // The large value reads a field straight out of the record, so it needs one; without it both
    // large labels keep their text. The three lines above are formatted either way.
    if (m.m_newestRecord) {
        const unsigned code = BigBoxCode(m.m_bigBoxChoice);
        // The result of MetricField is dereferenced without a test, so BigBoxCode may return only
        // codes that name a field of the record. A metric added there has to be known to
        // MetricField as well.
        m_largeValue->SetText(readout::Format("%.1lf", double(*MetricField(*m.m_newestRecord, code))));
        m_largeName->SetText(FormatMetric(m.m_newestRecord, code, false, true));
    }
}

// The callback gets no use from its arguments and works on the shared meter state alone. It
// changes only the choice; the labels follow at the next Update.
void CMainPage::OnCycleMainValue(void*, int, int)
{
    CMeterState& m = TheMeter();
    m.m_bigBoxChoice = NextBigBoxChoice(m.m_bigBoxChoice);
}

void CMainPage::AddMarker(int code)
{
    if (m_stripChart)
        m_stripChart->chart.AddMarker(code);
}

void CMainPage::PickMetric(int line, CWnd* view)
{
    // Lines count from 0 here, as in m_lineMetric, whereas their labels have the ids 4 to 6.
    if (line < 0 || line > 2)
        return;
    CMeterState& m = TheMeter();
    CMetricPickerPanel panel;
    panel.code = m.m_lineMetric[line];
    // The stored code is replaced only when the panel returns 0; any other result leaves the
    // line's metric as it was.
    if (panel.RunModal(view, CMetricPickerPanel::kRect) != 0)
        return;
    m.m_lineMetric[line] = panel.code;
}
