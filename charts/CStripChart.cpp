#include "charts/CStripChart.h"

#include "charts/ChartAxes.h"
#include "charts/PixelCoord.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Pen.h"
#include "platform/ui/CPaintDC.h"

#include <cstdio>

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kTraceColor = RGB(255, 0, 0);
constexpr COLORREF kMarkerTextColor = RGB(180, 180, 180);
constexpr COLORREF kMarkerLineColor = RGB(255, 255, 0);
constexpr unsigned kLabelFormat = DT_SINGLELINE | DT_NOCLIP | DT_BOTTOM | DT_LEFT;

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

BOOL CStripChart::OnEraseBkgnd(CDC*) { return TRUE; }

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
        count = 0;
        markers.clear();
    }
}

void CStripChart::AddMarker(int code) { markers.push_front({int(count), code}); }

void CStripChart::ShiftMarkers(int n)
{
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
    const double step = secondsPerPoint * xScale;

    DrawTrace(dc, width, height, yScale, step);
    if (!background)
        BuildBackground(dc, width, height, xScale, yScale);

    CDC layer;
    layer.CreateCompatibleDC(&dc);
    CBitmap* old = layer.SelectObject(background.get());
    dc.BitBlt(0, 0, width, height, &layer, 0, 0, SRCCOPY);
    if (hasData && count != 0) {
        layer.SelectObject(traceBitmap.get());
        dc.BitBlt(0, 0, width, height, &layer, 0, 0, SRCPAINT);
    }
    layer.SelectObject(old);
}

void CStripChart::DrawTrace(CDC& dc, int width, int height, double yScale, double step)
{
    auto y = [&](float v) { return PixelCoord(height - (double(v) - double(yMin)) * yScale); };
    auto x = [&](int i) { return PixelCoord((width - 2) - (count - i) * step); };

    auto fresh = std::make_unique<CBitmap>();
    fresh->CreateCompatibleBitmap(&dc, width, height);
    CDC t;
    t.CreateCompatibleDC(&dc);
    CBitmap* oldBitmap = t.SelectObject(fresh.get());

    if (hasData && count != 0) {
        int visible = PixelCoord((width - 5) / step);
        if (visible > count)
            visible = int(count);
        const int first = int(count - visible);

        CPen pen(PS_SOLID, 1, kTraceColor);
        CPen* oldPen = t.SelectObject(&pen);
        bool scrolled = false;
        if (traceBitmap) {
            const int j = lastIndex - dataOffset;
            const int xj = PixelCoord((width - 2) - (count - j) * step);
            const int shift = lastX - xj;
            // Scrolling needs the last drawn point still in the history and
            // time running forward; anything else is drawn afresh.
            if (j >= 0 && j < count && shift >= 0) {
                t.FillSolidRect(width - shift, 0, shift, height, kBlack);
                CDC previous;
                previous.CreateCompatibleDC(&dc);
                CBitmap* oldPrevious = previous.SelectObject(traceBitmap.get());
                t.BitBlt(0, 0, width - shift, height, &previous, shift, 0, SRCCOPY);
                previous.SelectObject(oldPrevious);
                t.MoveTo(xj, y(data[std::size_t(j)]));
                for (int i = j + 1; i < count; ++i)
                    t.LineTo(x(i), y(data[std::size_t(i)]));
                t.SelectObject(oldPen);
                DrawMarkers(t, width, height, step, j, false);
                scrolled = true;
            }
        }
        if (!scrolled) {
            t.FillSolidRect(0, 0, width, height, kBlack);
            t.MoveTo(x(first), y(data[std::size_t(first)]));
            for (int i = first; i < count; ++i)
                t.LineTo(x(i), y(data[std::size_t(i)]));
            t.SelectObject(oldPen);
            DrawMarkers(t, width, height, step, first, true);
        }
        lastIndex = int(dataOffset + count - 1);
        lastX = PixelCoord((width - 2) - step);
    } else {
        t.FillSolidRect(0, 0, width, height, kBlack);
        lastIndex = 0;
        lastX = width;
    }
    t.SelectObject(oldBitmap);
    traceBitmap = std::move(fresh);
}

void CStripChart::DrawMarkers(CDC& t, int width, int height, double step, int fromIndex, bool inclusive)
{
    if (markers.empty())
        return;
    t.SetBkMode(TRANSPARENT);
    CFont* oldFont = t.SelectObject(&font);
    t.SetTextColor(kMarkerTextColor);
    CPen pen(PS_SOLID, 1, kMarkerLineColor);
    CPen* oldPen = t.SelectObject(&pen);
    for (const StripMarker& m : markers) {
        const int p = m.position;
        if (p >= count || p < fromIndex || (!inclusive && p == fromIndex))
            continue;
        const int x = PixelCoord((width - 2) - (count - p) * step);
        t.MoveTo(x, 0);
        t.LineTo(x, height);
        char text[16];
        std::snprintf(text, sizeof text, "%d", m.code);
        t.DrawText(text, CRect(x - 10, 0, width, height), DT_SINGLELINE | DT_NOCLIP | DT_LEFT | DT_TOP);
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
        for (double s = xMin + xStep; s < xMax && drawn < kMaxAxisLines; s += xStep, ++drawn) {
            const int x = PixelCoord(width - (s - xMin) * xScale - 2.0);
            char text[32];
            std::snprintf(text, sizeof text, "0:%02.0f", s);
            b.DrawText(text, CRect(x - 4, 0, x + 496, height), kLabelFormat);
        }
    }
    b.SelectObject(oldPen);
    b.SelectObject(oldFont);
    b.SelectObject(oldBitmap);
    background = std::move(layer);
}
