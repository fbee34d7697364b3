/*
 * Turns layout rows into the live widgets of a screen and refreshes the readouts the screens
 * share. Build merges the shared rows with the derived screen's own, adds a widget for each in id
 * order, then finds the ones to refresh by id and keeps plain pointers to them. UpdateCommon
 * writes through those pointers without testing them, so Build has to run first, with a layout
 * whose ids name widgets of the expected kind.
 */
#include "display/CMeterPage.h"

#include "display/ReadoutText.h"
#include "meter/MeterState.h"
#include "skin/CSkinBarChart.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinLabel.h"
#include "skin/CSkinLevelBar.h"
#include "skin/CSkinStripChart.h"

#include <algorithm>

namespace {

constexpr COLORREF kRunningGrey = RGB(100, 100, 100);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// Top to bottom: share i belongs to the label with id firstScale + i, so the order must match the
// layout's scaleRows.
constexpr double kScaleShares[4] = {0.85, 0.66, 0.5, 0.33};

}  // namespace

// Adds no widgets here: Build calls pure virtual methods, which a base constructor cannot reach in
// the derived screen.
CMeterPage::CMeterPage(int skinId, CWnd* view) : CSkinPage(skinId, view) {}

SkinCallback CMeterPage::OwnCallback(WidgetRow::Action) const { return nullptr; }

void CMeterPage::SetUpChart(CSkinWidget*, double, double) {}

// Null means the view does not serve the action, and Build then asks the screen itself through
// OwnCallback.
SkinCallback CMeterPage::ViewCallback(const CViewCallbacks& c, WidgetRow::Action action) const
{
    using A = WidgetRow::Action;
    switch (action) {
    case A::TabMain:
        return c.onTabMain;
    case A::TabOctaveLeq:
        return c.onTabOctaveLeq;
    case A::TabLeq:
        return c.onTabLeq;
    case A::TabDose:
        return c.onTabDose;
    case A::TabLn:
        return c.onTabLn;
    case A::StartStop:
        return c.onStartStop;
    case A::NewTest:
        return c.onResetButton;
    case A::OverArrow:
        return c.onOverIndicator;
    case A::UnderArrow:
        return c.onUnderIndicator;
    case A::Marker:
        return c.onMarker;
    case A::PickMainMetric:
        return c.onPickMainMetric;
    case A::PickLeqMetric:
        return c.onPickLeqMetric;
    case A::EditLnPercent:
        return c.onEditLnPercent;
    case A::DoseSettings:
        return c.onDoseSettings;
    default:
        return nullptr;
    }
}

void CMeterPage::Build(const CViewCallbacks& callbacks, double yMin, double yMax)
{
    std::vector<WidgetRow> rows = CommonWidgets(Common());
    std::vector<WidgetRow> own = OwnWidgets();
    // The own rows go in last but may carry lower ids, as chart id 0 does on the octave page. Only
    // the sort puts them in place, and being stable it keeps a shared row ahead of an own row with
    // the same id.
    rows.insert(rows.end(), own.begin(), own.end());
    // The ids give the painting order and the hit-testing priority.
    std::stable_sort(rows.begin(), rows.end(), [](const WidgetRow& a, const WidgetRow& b) { return a.id < b.id; });

    for (const WidgetRow& s : rows) {
        void* owner = callbacks.view;
        SkinCallback callback = ViewCallback(callbacks, s.action);
        // Owner and callback must change together, because a screen's callback casts its owner
        // back to the screen's class. That cast starts from a CMeterPage pointer held as void, so
        // CMeterPage has to stay the first base of a derived screen.
        if (!callback && s.action != WidgetRow::Action::None) {
            if (SkinCallback mine = OwnCallback(s.action)) {
                owner = this;
                callback = mine;
            }
        }
        switch (s.kind) {
        case WidgetRow::Kind::Button:
            AddButton(owner, callback, s.id, s.rect, s.picture);
            break;
        case WidgetRow::Kind::Label:
            // Colour and alignment are not arguments of AddLabel, so they are set on the label it
            // returns.
            if (CSkinLabel* label = AddLabel(owner, callback, s.id, s.rect, s.text)) {
                label->color = s.color;
                label->alignLeft = s.alignLeft ? 1 : 0;
            }
            break;
        case WidgetRow::Kind::LevelBar:
            AddLevelBar(owner, callback, s.id, s.rect);
            break;
        case WidgetRow::Kind::StripChart:
            SetUpChart(AddStripChart(owner, callback, s.id, s.rect, ParentWindow()), yMin, yMax);
            break;
        case WidgetRow::Kind::BarChart:
            SetUpChart(AddBarChart(owner, callback, s.id, s.rect, ParentWindow()), yMin, yMax);
            break;
        }
    }

    // Looked up only after the loop, when all rows have their widgets. A widget of another type
    // gives null here.
    const CommonLayout& c = Common();
    m_overArrow = dynamic_cast<CSkinButton*>(Find(c.overArrow));
    m_underArrow = dynamic_cast<CSkinButton*>(Find(c.underArrow));
    m_levelBar = dynamic_cast<CSkinLevelBar*>(Find(c.levelBar));
    m_liveLevel = LabelAt(c.liveLevel);
    m_elapsed = LabelAt(c.elapsed);
    m_testNumber = LabelAt(c.testText);
    m_startStop = LabelAt(c.startText);
    m_job = LabelAt(c.job);
    m_area = LabelAt(c.area);
    m_overLabel = LabelAt(c.overText);
    m_underLabel = LabelAt(c.underText);
    for (int i = 0; i < 4; ++i)
        m_scale[std::size_t(i)] = LabelAt(c.firstScale + i);
    // Last, so that a screen's Bind can find its own widgets as well as the shared ones.
    Bind();
}

CSkinLabel* CMeterPage::LabelAt(int id) const { return dynamic_cast<CSkinLabel*>(Find(id)); }

void CMeterPage::UpdateCommon(CMeterState& m)
{
    m_overLabel->SetText(m.m_overSeen ? "Over" : "");
    m_underLabel->SetText(m.m_underSeen ? "Under" : "");
    // Read once, so that the bar and the number below show the same level even if the value
    // changes meanwhile.
    const float level = m.m_currentLevel.load();
    m_levelBar->fraction = readout::LevelBarFraction(level, m.m_rangeLow, m.m_rangeSpan);
    m_liveLevel->SetText(readout::LiveLevel(level));
    // Only 1 counts as running. The single read keeps the test number's colour and the Start/Stop
    // text in agreement.
    const bool running = m.m_running.load() == 1;
    m_testNumber->SetText(readout::TestNumber(m.m_testNumber));
    m_testNumber->color = running ? kRunningGrey : kBlack;
    m_startStop->SetText(running ? "Stop" : "Start");
    m_job->SetText("Job: " + m.m_jobName);
    m_area->SetText(m.m_areaName);
    m_elapsed->SetText(readout::Elapsed(m.ElapsedIntervals()));
    for (int i = 0; i < 4; ++i)
        m_scale[std::size_t(i)]->SetText(readout::Scale(m.m_rangeLow, m.m_rangeSpan, kScaleShares[i]));
}
