/*
 * Draws a scrolling level history whose newest point sits at the right edge, with numbered markers
 * at chosen points. SetData, ResetChart and the marker calls only change state and do not ask for
 * a repaint. OnPaint redraws the trace and its markers into one bitmap, copies the cached
 * background to the window and merges the trace over it. Markers hold point indices, so when the
 * caller drops old points from the front it has to call ShiftMarkers with the same number.
 */
#include "charts/CStripChart.h"

#include "charts/ChartAxes.h"
#include "charts/PixelCoord.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Pen.h"
#include "platform/ui/CPaintDC.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// Has to stay pure black in the trace bitmap: the merge in OnPaint combines colour bits, and only
// zero bits let the background through.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kTraceColor = RGB(255, 0, 0);
constexpr COLORREF kMarkerTextColor = RGB(180, 180, 180);
constexpr COLORREF kMarkerLineColor = RGB(255, 255, 0);
constexpr unsigned kLabelFormat = DT_SINGLELINE | DT_NOCLIP | DT_BOTTOM | DT_LEFT;
// Pixels kept between the numbers of two markers on one line.
constexpr int kMarkerGap = 3;

using chartaxes::UsableStep;

}  // namespace

IMPLEMENT_DYNAMIC(CStripChart, CWnd)

BEGIN_MESSAGE_MAP(CStripChart, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CStripChart::CStripChart()
{
    LOGFONT lf = chartaxes::Font();
    font.CreateFontIndirect(&lf);
}

CStripChart::~CStripChart() { DestroyWindow(); }

int CStripChart::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    return 0;
}

// Reports the erasing as done, since OnPaint covers the whole client area and a separate erase
// would flicker.
BOOL CStripChart::OnEraseBkgnd(CDC*) { return TRUE; }

// Replaces the whole history, with zeros if `values` is null. The markers are not adjusted here.
void CStripChart::SetData(const float* values, int n, int offset, double perPoint)
{
    data.clear();
    if (n < 0)
        n = 0;
    if (values)
        data.assign(values, values + n);
    else
        data.assign(std::size_t(n), 0.0f);
    hasData = true;
    count = double(n);
    dataOffset = offset;
    secondsPerPoint = perPoint;
}

void CStripChart::ResetChart(bool clearData)
{
    traceBitmap.reset();
    if (clearData) {
        // The points themselves stay in `data`, but painting goes by `count`, so nothing of them
        // is drawn until the next SetData.
        count = 0;
        markers.clear();
    }
}

// The position is the index of the next point to come: with 100 points it is 100, and the marker
// appears once there are 101. New markers go in front, so the list runs from newest to oldest.
void CStripChart::AddMarker(int code) { markers.push_front({int(count), code}); }

void CStripChart::ShiftMarkers(int n)
{
    // Removal comes before the shift, so no position turns negative. For a shift of 10 a marker at
    // 4 is dropped and one at 25 moves to 15.
    markers.remove_if([n](const StripMarker& m) { return m.position < n; });
    for (StripMarker& m : markers)
        m.position -= n;
}

void CStripChart::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int width = client.right, height = client.bottom;
    const double xScale = (width - 4) / (double(xMax) - double(xMin));
    const double yScale = (height - 4) / (double(yMax) - double(yMin));
    // Pixels from one point to the next. A width of 304 over 60 seconds gives 5 pixels a second,
    // and 0.2 seconds a point makes that 1 pixel.
    const double step = secondsPerPoint * xScale;

    DrawTrace(dc, width, height, yScale, step);
    if (!background)
        BuildBackground(dc, width, height, xScale, yScale);

    CDC layer;
    layer.CreateCompatibleDC(&dc);
    CBitmap* old = layer.SelectObject(background.get());
    dc.BitBlt(0, 0, width, height, &layer, 0, 0, SRCCOPY);
    if (hasData && count != 0) {
        // Takes the place of the background in the same context; `old` still holds the original
        // bitmap for the end.
        layer.SelectObject(traceBitmap.get());
        // Combines the trace with the background by a bitwise OR, so black areas leave the grid
        // and labels visible.
        dc.BitBlt(0, 0, width, height, &layer, 0, 0, SRCPAINT);
    }
    layer.SelectObject(old);
}

void CStripChart::DrawTrace(CDC& dc, int width, int height, double yScale, double step)
{
    auto y = [&](float v) { return PixelCoord(height - (double(v) - double(yMin)) * yScale); };
    // Counts back from the right edge: at 1 pixel a point and a width of 304 the newest point lies
    // at 302 - 1 = 301.
    auto x = [&](int i) { return PixelCoord((width - 2) - (count - i) * step); };

    auto fresh = std::make_unique<CBitmap>();
    fresh->CreateCompatibleBitmap(&dc, width, height);
    CDC t;
    t.CreateCompatibleDC(&dc);
    CBitmap* oldBitmap = t.SelectObject(fresh.get());
    t.FillSolidRect(0, 0, width, height, kBlack);

    // Drawn from the history every time: a point's place is its own time's,
    // so the trace, its markers and the time labels agree however many
    // points came between two paints (moving the old trace by whole pixels
    // would gain the fractions a step at a time).
    if (hasData && count != 0) {
        // The points that fit to the right of the axis line: at a width of 304 and 1 pixel a point
        // that is 299, the oldest at pixel 3.
        int visible = PixelCoord((width - 5) / step);
        if (visible > count)
            visible = int(count);
        const int first = int(count - visible);

        CPen pen(PS_SOLID, 1, kTraceColor);
        CPen* oldPen = t.SelectObject(&pen);
        t.MoveTo(x(first), y(data[std::size_t(first)]));
        for (int i = first; i < count; ++i)
            t.LineTo(x(i), y(data[std::size_t(i)]));
        t.SelectObject(oldPen);
        // Drawn into the same bitmap after the trace, so the markers lie over it and are merged
        // with it.
        DrawMarkers(t, width, height, step, first);
    }
    t.SelectObject(oldBitmap);
    // The new bitmap replaces the last one only after it has been released from the context above.
    traceBitmap = std::move(fresh);
}

void CStripChart::DrawMarkers(CDC& t, int width, int height, double step, int fromIndex)
{
    if (markers.empty())
        return;
    t.SetBkMode(TRANSPARENT);
    CFont* oldFont = t.SelectObject(&font);
    t.SetTextColor(kMarkerTextColor);
    CPen pen(PS_SOLID, 1, kMarkerLineColor);
    CPen* oldPen = t.SelectObject(&pen);
    TEXTMETRIC tm{};
    t.GetTextMetrics(&tm);
    const int lineHeight = tm.tmHeight > 0 ? tm.tmHeight : 16;
    // At least one line even in a very low window, so `lineEnds` below is never empty.
    const int lines = std::max(1, height / lineHeight);
    // Oldest first, so that a number which would run into the one before
    // it (markers a second apart, "1" then "0" reading "10") moves a line
    // down instead.
    std::vector<const StripMarker*> shown;
    for (const StripMarker& m : markers) {
        // Leaves out markers whose point has not arrived yet and those that have scrolled off the
        // left side.
        if (m.position < count && m.position >= fromIndex)
            shown.push_back(&m);
    }
    // Right end of the last number on each line. The lowest integer marks a line as free, and
    // adding the gap to it cannot overflow.
    std::vector<int> lineEnds(std::size_t(lines), std::numeric_limits<int>::min());
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        const StripMarker& m = **it;
        const int x = PixelCoord((width - 2) - (count - m.position) * step);
        t.MoveTo(x, 0);
        t.LineTo(x, height);
        char text[16];
        std::snprintf(text, sizeof text, "%d", m.code);
        const int left = x - 10;
        std::size_t line = 0;
        // If a number ends at 98 and the next starts at 95, 98 + 3 is greater than 95 and the next
        // one goes a line down. The last line takes whatever finds no room above, even if it
        // overlaps.
        while (line + 1 < lineEnds.size() && lineEnds[line] + kMarkerGap > left)
            ++line;
        lineEnds[line] = left + t.GetTextExtent(text).cx;
        const int top = int(line) * lineHeight;
        t.DrawText(text, CRect(left, top, width, height), DT_SINGLELINE | DT_NOCLIP | DT_LEFT | DT_TOP);
    }
    t.SelectObject(oldPen);
    t.SelectObject(oldFont);
}

void CStripChart::BuildBackground(CDC& dc, int width, int height, double xScale, double yScale)
{
    auto layer = std::make_unique<CBitmap>();
    layer->CreateCompatibleBitmap(&dc, width, height);
    CDC b;
    b.CreateCompatibleDC(&dc);
    CBitmap* oldBitmap = b.SelectObject(layer.get());
    b.FillSolidRect(0, 0, width, height, kBlack);
    dc.FillSolidRect(0, 0, width, height, kBlack);
    b.SetBkMode(TRANSPARENT);
    CFont* oldFont = b.SelectObject(&font);

    CPen axis(PS_SOLID, 0, axisColor);
    CPen* oldPen = b.SelectObject(&axis);
    b.MoveTo(1, 0);
    b.LineTo(1, height - 1);

    chartaxes::DrawLevelAxis(b, width, height, yMin, yMax, yStep, yScale, hGrid, gridColor);
    if (UsableStep(xStep)) {
        int drawn = 0;
        // The first label is one step in and the end of the axis gets none; the line limit bounds
        // the loop for a very small step.
        for (double s = xMin + xStep; s < xMax && drawn < kMaxAxisLines; s += xStep, ++drawn) {
            // Seconds count back from the right edge as the trace does: at a width of 304 and 5
            // pixels a second, 20 lands on 304 - 100 - 2 = 202, where a point 20 seconds old is
            // drawn.
            const int x = PixelCoord(width - (s - xMin) * xScale - 2.0);
            char text[32];
            // Seconds are padded to two digits after a fixed "0:", so 5 reads "0:05".
            std::snprintf(text, sizeof text, "0:%02.0f", s);
            b.DrawText(text, CRect(x - 4, 0, x + 496, height), kLabelFormat);
        }
    }
    b.SelectObject(oldPen);
    b.SelectObject(oldFont);
    // The bitmap must be free of this context before OnPaint selects it into another.
    b.SelectObject(oldBitmap);
    background = std::move(layer);
}
