#pragma once

#include "display/CommonLayout.h"
#include "display/ViewCallbacks.h"
#include "display/WidgetRow.h"
#include "skin/CSkinPage.h"

#include <array>
#include <vector>

class CSkinButton;
class CSkinLabel;
class CSkinLevelBar;
class CWnd;
struct CMeterState;

// What the five screens share: building a screen from its layout rows in
// id order, and the readouts every screen shows alike (range labels and
// arrows, level bar with its scale, live level, elapsed time, test number,
// Start/Stop, job and area).
class CMeterPage : public CSkinPage {
public:
    CMeterPage(int skinId, CWnd* view);

    // Adds the shared and the screen's own widgets in id order, then keeps
    // the ones the screen refreshes. yMin and yMax: the display range the
    // charts start with.
    void Build(const CViewCallbacks& callbacks, double yMin, double yMax);

    CSkinButton* OverArrow() const { return m_overArrow; }
    CSkinButton* UnderArrow() const { return m_underArrow; }
    CSkinLevelBar* LevelBar() const { return m_levelBar; }
    CSkinLabel* LiveLevelLabel() const { return m_liveLevel; }
    CSkinLabel* ElapsedLabel() const { return m_elapsed; }
    CSkinLabel* TestNumberLabel() const { return m_testNumber; }
    CSkinLabel* StartStopLabel() const { return m_startStop; }
    CSkinLabel* JobLabel() const { return m_job; }
    CSkinLabel* AreaLabel() const { return m_area; }
    CSkinLabel* OverLabel() const { return m_overLabel; }
    CSkinLabel* UnderLabel() const { return m_underLabel; }
    CSkinLabel* ScaleLabel(int i) const { return m_scale[std::size_t(i)]; }

    // The label of a widget id of this screen; null when it is no label.
    CSkinLabel* LabelAt(int id) const;

protected:
    // Sets the shared readouts from the meter state.
    void UpdateCommon(CMeterState& meter);

    virtual const CommonLayout& Common() const = 0;
    virtual std::vector<WidgetRow> OwnWidgets() const = 0;
    // The screen's callback for one of its own actions (its owner is the
    // screen); null for none.
    virtual SkinCallback OwnCallback(WidgetRow::Action action) const;
    // After all widgets exist: keep the ones the screen writes to.
    virtual void Bind() {}
    // Right after a chart holder is added: the chart's settings.
    virtual void SetUpChart(CSkinWidget* holder, double yMin, double yMax);

private:
    SkinCallback ViewCallback(const CViewCallbacks& callbacks, WidgetRow::Action action) const;

    CSkinButton* m_overArrow = nullptr;
    CSkinButton* m_underArrow = nullptr;
    CSkinLevelBar* m_levelBar = nullptr;
    CSkinLabel* m_liveLevel = nullptr;
    CSkinLabel* m_elapsed = nullptr;
    CSkinLabel* m_testNumber = nullptr;
    CSkinLabel* m_startStop = nullptr;
    CSkinLabel* m_job = nullptr;
    CSkinLabel* m_area = nullptr;
    CSkinLabel* m_overLabel = nullptr;
    CSkinLabel* m_underLabel = nullptr;
    std::array<CSkinLabel*, 4> m_scale{};
};
