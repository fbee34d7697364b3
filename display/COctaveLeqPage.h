#pragma once

#include "display/CMeterPage.h"

#include <cstdint>

class CBarChart;

class CSkinBarChart;

// The nine octave bands of the newest interval as bars, the interval Leq
// ("Short") or the run Leq ("Cum."), a cursor on one chosen band whose
// interval level is also shown as a number, and the run LAeq.
class COctaveLeqPage : public CMeterPage {
public:
    static constexpr int kBarChartId = 0;
    static constexpr int kFirstBandId = 13;  // 13 to 21: bars 0 to 8
    static constexpr int kShortCumId = 22;
    static constexpr int kStartBand = 7;  // 4 kHz

    explicit COctaveLeqPage(CWnd* view);

    void Update() override;

    // Bar i from the left, 31 Hz first; the record's arrays run from 8 kHz.
    static const char* BandName(int bar);
    static const char* ModeName(std::int32_t cumulative) { return cumulative == 0 ? "Short" : "Cum."; }

    void SelectBand(int bar);
    void ToggleShortCum();

    // The bar chart as this page shows it, over yMin..yMax dB.
    static void ApplyChartSettings(CBarChart& chart, double yMin, double yMax);

    CSkinBarChart* BarChart() const { return m_barChart; }
    CSkinLabel* RunLeq() const { return m_runLeq; }
    CSkinLabel* BandLevel() const { return m_bandLevel; }
    CSkinLabel* BandNameLabel() const { return m_bandName; }
    CSkinLabel* ModeLabel() const { return m_mode; }

protected:
    const CommonLayout& Common() const override;
    std::vector<WidgetRow> OwnWidgets() const override;
    SkinCallback OwnCallback(WidgetRow::Action action) const override;
    void Bind() override;
    void SetUpChart(CSkinWidget* holder, double yMin, double yMax) override;

private:
    static void OnSelectBand(void* owner, int id, int state);
    static void OnOctaveShortCum(void* owner, int id, int state);

    CSkinBarChart* m_barChart = nullptr;
    CSkinLabel* m_runLeq = nullptr;
    CSkinLabel* m_bandLevel = nullptr;
    CSkinLabel* m_bandName = nullptr;
    CSkinLabel* m_mode = nullptr;
};
