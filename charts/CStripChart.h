#pragma once

#include "charts/ChartSetting.h"
#include "charts/StripMarker.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Color.h"
#include "platform/gdi/Font.h"
#include "platform/ui/CWnd.h"

#include <forward_list>
#include <memory>
#include <vector>

class CDC;

// A level history against time: the newest point at the right edge, older
// points to the left, numbered event markers over the trace. Painting keeps
// two layers: the background (axis, level lines, labels), built once per
// change of settings, and the trace with its markers, drawn from the
// history at every paint so that it never drifts against the time axis.
class CStripChart : public CWnd {
private:
    // Declared first: the settings below drop it when assigned.
    std::unique_ptr<CBitmap> background;

public:
    CStripChart();
    ~CStripChart() override;

    // Keeps a copy of the history; the owner invalidates the window.
    void SetData(const float* values, int count, int offset, double secondsPerPoint);
    // Drops the trace layer; with clearData the history and every marker go
    // as well.
    void ResetChart(bool clearData);
    // A marker on the point the history gets next.
    void AddMarker(int code);
    // The owner dropped its n oldest points: markers follow their points,
    // and those on dropped points go.
    void ShiftMarkers(int n);

    double Count() const { return count; }
    int DataOffset() const { return dataOffset; }
    const std::forward_list<StripMarker>& Markers() const { return markers; }
    bool HasBackground() const { return background != nullptr; }
    bool HasTrace() const { return traceBitmap != nullptr; }

    ChartSetting<COLORREF> axisColor{RGB(255, 40, 40), background};
    ChartSetting<COLORREF> gridColor{RGB(240, 220, 100), background};
    // Seconds before now; 0 is now, at the right.
    ChartSetting<double> xMin{0.0, background};
    ChartSetting<double> xMax{100.0, background};
    // dB.
    ChartSetting<double> yMin{0.0, background};
    ChartSetting<double> yMax{100.0, background};
    ChartSetting<double> xStep{20.0, background};
    ChartSetting<double> yStep{20.0, background};
    // Level lines across the whole width, or short ticks at the left.
    ChartSetting<bool> hGrid{true, background};

    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    int OnCreate(LPCREATESTRUCT cs);

    DECLARE_DYNAMIC(CStripChart)

protected:
    DECLARE_MESSAGE_MAP()

private:
    void DrawTrace(CDC& dc, int width, int height, double yScale, double step);
    // The markers on the points from fromIndex on; a number that would run
    // into an older one's goes a line lower.
    void DrawMarkers(CDC& t, int width, int height, double step, int fromIndex);
    void BuildBackground(CDC& dc, int width, int height, double xScale, double yScale);

    int dataOffset = 0;
    double secondsPerPoint = 1.0;
    std::vector<float> data;
    bool hasData = false;
    double count = 0;
    CFont font;
    std::unique_ptr<CBitmap> traceBitmap;
    std::forward_list<StripMarker> markers;  // newest first
};
