#pragma once

#include "display/CMeterPage.h"

#include <array>
#include <cstdint>

class CStripChart;

class CSkinStripChart;

// The screen shown at start: the level history as a strip chart with event
// markers, three chosen metrics and one large Leq that a tap cycles.
class CMainPage : public CMeterPage {
public:
    static constexpr int kStripChartId = 0;
    static constexpr int kFirstMarkerId = 14;  // 14 to 22: markers 1 to 9
    static constexpr int kMarkerTenId = 23;    // pictured 10: marker 0
    static constexpr int kFirstPickId = 26;    // 26 to 28: metric lines 1 to 3
    static constexpr int kCycleId = 33;

    explicit CMainPage(CWnd* view);

    void Update() override;

    // The marker code of a marker button's id, -1 for any other id.
    static int MarkerCode(int id);
    // The large readout's field selector after a tap.
    static std::int32_t NextBigBoxChoice(std::int32_t choice);
    // The metric code the large readout shows for a selector.
    static unsigned BigBoxCode(std::int32_t choice);

    // A marker on the point the history gets next.
    void AddMarker(int code);
    // Runs the metric picker over `view` for line 0..2 and keeps its code.
    void PickMetric(int line, CWnd* view);

    // The strip chart as this page shows it, over yMin..yMax dB.
    static void ApplyChartSettings(CStripChart& chart, double yMin, double yMax);

    CSkinStripChart* StripChart() const { return m_stripChart; }
    CSkinLabel* LargeValue() const { return m_largeValue; }
    CSkinLabel* LargeName() const { return m_largeName; }
    CSkinLabel* Line(int i) const { return m_lines[std::size_t(i)]; }

protected:
    const CommonLayout& Common() const override;
    std::vector<WidgetRow> OwnWidgets() const override;
    SkinCallback OwnCallback(WidgetRow::Action action) const override;
    void Bind() override;
    void SetUpChart(CSkinWidget* holder, double yMin, double yMax) override;

private:
    static void OnCycleMainValue(void* owner, int id, int state);

    CSkinStripChart* m_stripChart = nullptr;
    CSkinLabel* m_largeValue = nullptr;
    CSkinLabel* m_largeName = nullptr;
    std::array<CSkinLabel*, 3> m_lines{};
};
