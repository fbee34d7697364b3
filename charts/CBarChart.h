#pragma once

#include "charts/ChartSetting.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Color.h"
#include "platform/gdi/Font.h"
#include "platform/ui/CWnd.h"

#include <memory>
#include <vector>

class CDC;

// A row of vertical bars over a level axis, with a cursor line through one
// chosen bar. Axis, level lines and labels are drawn once into a cached
// background; each paint copies it and draws the bars over it.
class CBarChart : public CWnd {
private:
    // Declared first: the settings below drop it when assigned.
    std::unique_ptr<CBitmap> background;

public:
    CBarChart();
    ~CBarChart() override;

    // Keeps a copy of the values and repaints the whole window.
    void SetValues(const float* values, int count, double barSpacing);

    double Count() const { return count; }
    const std::vector<float>& Values() const { return values; }
    bool HasBackground() const { return background != nullptr; }

    // The bar that gets the cursor; -1 or an index without a bar: none.
    int selectedBand = -1;

    ChartSetting<COLORREF> backColor{RGB(64, 64, 64), background};
    ChartSetting<COLORREF> axisColor{RGB(255, 40, 40), background};
    ChartSetting<COLORREF> gridColor{RGB(240, 220, 100), background};
    // Horizontal axis in axis units: sets the scale and the ticks.
    ChartSetting<double> xMin{0.0, background};
    ChartSetting<double> xMax{100.0, background};
    // dB.
    ChartSetting<double> yMin{0.0, background};
    ChartSetting<double> yMax{100.0, background};
    ChartSetting<double> xStep{20.0, background};
    ChartSetting<double> yStep{20.0, background};
    // Ticks as full-height dotted lines, or 8 pixels at the bottom.
    ChartSetting<bool> vGrid{true, background};
    // Level lines across the whole width, or 8 pixels at the left.
    ChartSetting<bool> hGrid{true, background};

    void OnPaint();

    DECLARE_DYNAMIC(CBarChart)

protected:
    DECLARE_MESSAGE_MAP()

private:
    void BuildBackground(CDC& dc, int width, int height, double xScale, double yScale);

    double barSpacing = 1.0;  // distance of bar centres in axis units
    std::vector<float> values;
    double count = 0;
    CFont font;
};
