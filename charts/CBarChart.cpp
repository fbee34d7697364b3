/*
 * Paints a bar chart off screen and copies the finished picture to the window in one step, so that
 * no half-drawn state shows. SetValues stores the data and asks for a repaint; OnPaint then lays
 * the bars and the cursor over the background, which BuildBackground makes when there is none.
 * Both share the scales worked out in OnPaint, so the axis and the bars have to keep the same
 * margins.
 */
#include "charts/CBarChart.h"

#include "charts/ChartAxes.h"
#include "charts/PixelCoord.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Pen.h"
#include "platform/ui/CPaintDC.h"

#include <cstdio>

namespace {

constexpr COLORREF kBarColor = RGB(255, 0, 0);
constexpr COLORREF kCursorColor = RGB(255, 255, 0);

using chartaxes::UsableStep;

}  // namespace

IMPLEMENT_DYNAMIC(CBarChart, CWnd)

BEGIN_MESSAGE_MAP(CBarChart, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CBarChart::CBarChart()
{
    LOGFONT lf = chartaxes::Font();
    font.CreateFontIndirect(&lf);
}

// The window goes while the members its handlers use still exist; in the base destructor it would
// be too late.
CBarChart::~CBarChart() { DestroyWindow(); }

// A null pointer gives `n` bars of value 0, and a negative count is taken as none.
void CBarChart::SetValues(const float* newValues, int n, double spacing)
{
    if (n < 0)
        n = 0;
    if (newValues)
        values.assign(newValues, newValues + n);
    else
        values.assign(std::size_t(n), 0.0f);
    count = double(n);
    barSpacing = spacing;
    Invalidate(TRUE);
}

void CBarChart::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int width = client.right, height = client.bottom;
    const double xScale = (width - 12) / (double(xMax) - double(xMin));
    // Leaves 12 pixels of margin. At a height of 212 and an axis from 0 to 100 this is 2 pixels
    // per dB, so a value of 50 has its top at 210 - 100 = 110.
    const double yScale = (height - 12) / (double(yMax) - double(yMin));

    CBitmap work;
    work.CreateCompatibleBitmap(&dc, width, height);
    CDC k;
    k.CreateCompatibleDC(&dc);
    CBitmap* oldWork = k.SelectObject(&work);

    if (!background)
        BuildBackground(dc, width, height, xScale, yScale);
    CDC b;
    b.CreateCompatibleDC(&dc);
    CBitmap* oldBackground = b.SelectObject(background.get());
    k.BitBlt(0, 0, width, height, &b, 0, 0, SRCCOPY);
    // A bitmap can be selected into only one device context at a time, so the cached one is
    // released straight after the copy.
    b.SelectObject(oldBackground);

    if (count > 0) {
        // Half a bar's width: 10 bars in a window 212 wide give 200 / 25 = 8, so each is 16 pixels
        // wide. With very many bars it reaches 0 and each becomes a single line.
        const int half = PixelCoord((width - 12) / (count * 2.5));
        CPen bar(PS_SOLID, 1, kBarColor);
        CPen cursor(PS_SOLID, 1, kCursorColor);
        CPen* oldPen = k.SelectObject(&bar);
        for (int i = 0; i < count; ++i) {
            // The offset puts the left edge of the first bar at pixel 10, clear of the axis line.
            const int xc = PixelCoord(i * barSpacing * xScale + (half + 10));
            const int top = PixelCoord((height - 2) - (double(values[std::size_t(i)]) - yMin) * yScale);
            // The y of 0 dB: below the window whenever the axis starts above
            // 0, so bars reach the bottom edge.
            const int base = PixelCoord((height - 2) + yMin * yScale);
            if (half != 0) {
                k.FillSolidRect(CRect(xc - half, top, xc + half, base), kBarColor);
            } else {
                // Selected again for each bar, because the cursor pen may still be in place from
                // the bar before.
                k.SelectObject(&bar);
                k.MoveTo(xc, top);
                k.LineTo(xc, base);
            }
            if (i == selectedBand) {
                k.SelectObject(&cursor);
                k.MoveTo(xc, 0);
                k.LineTo(xc, height);
            }
        }
        // The pens are destroyed at the end of this block and must not be selected then.
        k.SelectObject(oldPen);
    }
    dc.BitBlt(0, 0, width, height, &k, 0, 0, SRCCOPY);
    k.SelectObject(oldWork);
}

void CBarChart::BuildBackground(CDC& dc, int width, int height, double xScale, double yScale)
{
    auto layer = std::make_unique<CBitmap>();
    layer->CreateCompatibleBitmap(&dc, width, height);
    CDC b;
    b.CreateCompatibleDC(&dc);
    CBitmap* oldBitmap = b.SelectObject(layer.get());
    // Also keeps the gaps of the dotted lines from being filled with a background colour.
    b.SetBkMode(TRANSPARENT);
    CFont* oldFont = b.SelectObject(&font);
    b.FillSolidRect(0, 0, width, height, backColor);

    CPen axis(PS_SOLID, 0, axisColor);
    CPen* oldPen = b.SelectObject(&axis);
    b.MoveTo(1, 0);
    b.LineTo(1, height - 1);
    b.LineTo(width - 1, height - 1);

    chartaxes::DrawLevelAxis(b, width, height, yMin, yMax, yStep, yScale, hGrid, gridColor);

    CPen ticks;
    // Dotted pens need a width of at most one pixel; 0 gives one pixel.
    if (vGrid)
        ticks.CreatePen(PS_DOT, 0, gridColor);
    else
        ticks.CreatePen(PS_SOLID, 0, chartaxes::kTickColor);
    b.SelectObject(&ticks);
    if (UsableStep(xStep)) {
        int drawn = 0;
        // Starts one step in and stops short of the end: 0 to 100 by 20 gives 20, 40, 60 and 80.
        // The line limit bounds the loop when the step is tiny against the range.
        for (double t = xMin + xStep; t < xMax && drawn < kMaxAxisLines; t += xStep, ++drawn) {
            const int x = PixelCoord(width - (t - xMin) * xScale - 2.0);
            if (vGrid) {
                b.MoveTo(x, 2);
                b.LineTo(x, height - 2);
            } else {
                b.MoveTo(x, height - 2);
                b.LineTo(x, height - 10);
            }
        }
    }
    b.SelectObject(oldPen);
    b.SelectObject(oldFont);
    // Released before it is cached, so that OnPaint can select it into a context of its own.
    b.SelectObject(oldBitmap);
    background = std::move(layer);
}
