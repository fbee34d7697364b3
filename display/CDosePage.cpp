/*
 * Shows five exposure figures of the newest interval record and lets the user change the rules the
 * dose is counted by. OwnWidgets gives the labels their ids, Bind turns the ids into label
 * pointers, and Update writes through these pointers, so Bind has to run before the first Update.
 * EditDoseSettings stores what was chosen in the shared meter state and then hands the whole set
 * to the meter.
 */
#include "display/CDosePage.h"

#include "display/ReadoutText.h"
#include "meter/MeterState.h"
#include "skin/CDoseSettingsPanel.h"
#include "skin/CSkinLabel.h"
#include "skin/SkinBitmaps.h"

namespace {

using Kind = WidgetRow::Kind;
using Action = WidgetRow::Action;

constexpr CommonLayout kCommon{
    .tabMain = 1,
    .tabOctaveLeq = 0,
    .tabLeq = 2,
    .tabDose = CommonLayout::kNone,
    .tabLn = 3,
    .elapsed = 4,
    .levelBar = 5,
    .liveLevel = 6,
    .caption = 7,
    .job = 13,
    .area = 14,
    .startText = 16,
    .testText = 17,
    .startButton = 18,
    .newTest = 19,
    .overArrow = 20,
    .underArrow = 21,
    .overText = 22,
    .underText = 23,
    .firstScale = 24,
    .elapsedRect = {385, 511, 475, 532},
    .levelBarRect = {410, 250, 451, 388},
    .liveLevelRect = {395, 403, 463, 415},
    .captionRect = {395, 418, 463, 432},
    .testTextRect = {326, 459, 383, 471},
    .newTestRect = {323, 455, 388, 475},
    .scaleLeft = 352,
    .scaleRight = 387,
    .scaleRows = {{{.top = 259, .bottom = 272},
                   {.top = 282, .bottom = 295},
                   {.top = 305, .bottom = 318},
                   {.top = 339, .bottom = 352}}},
    .plainJob = false,
};

// The figures take ids 8 to 12 and the settings button 15, the ids that kCommon leaves free below
// startText.
constexpr int kFirstFigureId = 8;

}  // namespace

CDosePage::CDosePage(CWnd* view) : CMeterPage(skinbmp::kDoseSkin, view) {}

const CommonLayout& CDosePage::Common() const { return kCommon; }

std::vector<WidgetRow> CDosePage::OwnWidgets() const
{
    return {
        {.id = kFirstFigureId, .kind = Kind::Label, .rect = {36, 80, 270, 139}},
        {.id = kFirstFigureId + 1, .kind = Kind::Label, .rect = {39, 196, 176, 232}},
        {.id = kFirstFigureId + 2, .kind = Kind::Label, .rect = {39, 273, 176, 307}},
        {.id = kFirstFigureId + 3, .kind = Kind::Label, .rect = {39, 355, 176, 383}},
        {.id = kFirstFigureId + 4, .kind = Kind::Label, .rect = {39, 430, 176, 464}},
        {.id = kSettingsId, .kind = Kind::Button, .rect = {384, 149, 447, 213}, .action = Action::DoseSettings},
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
    // With no record yet, the shared widgets have been updated but the five figures keep the text
    // they have.
    if (!r)
        return;
    m_figures[0]->SetText(readout::Format("%.1lf", double(r->dose)));
    m_figures[1]->SetText(readout::Format("%.1lf", double(r->projectedDose)));
    m_figures[2]->SetText(readout::Format("%.1lf", double(r->avgLevel)));
    // Exponent form keeps small exposures readable: 0.0032 is shown as 3.2e-03, where one fixed
    // decimal would give 0.0.
    m_figures[3]->SetText(readout::Format("%.1e", double(r->exposure)));
    // The run peak, not the interval's.
    m_figures[4]->SetText(readout::Format("%.1lf", double(r->levelC.pk)));
}

void CDosePage::EditDoseSettings(CWnd* view)
{
    // Afresh for each use: no rate chosen, both numbers empty.
    CDoseSettingsPanel panel;
    // A nonzero result ends the edit before anything in the meter state has changed.
    if (panel.RunModal(view, CDoseSettingsPanel::kRect) != 0)
        return;
    CMeterState& m = TheMeter();
    bool chosen = false;
    // Each field is taken by itself: a rate outside 3 to 5, or a negative threshold or criterion,
    // counts as not entered and the stored value stays.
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
    // All three values are passed, so a field left open goes along with its stored value. With
    // nothing entered the meter is not called at all.
    if (chosen)
        m.SetDoseParameters(m.m_doseCriterion, m.m_doseThreshold, m.m_doseExchangeRate);
}
