/*
 * Describes the font and draws the level axis for the charts, putting the caller's pen back before
 * it returns.
 */
#include "charts/ChartAxes.h"

#include "charts/PixelCoord.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Pen.h"

#include <cmath>
#include <cstdio>

namespace chartaxes {

LOGFONT Font()
{
    LOGFONT lf{};
    lf.lfHeight = 16;
    lf.lfWeight = FW_NORMAL;
    lf.lfPitchAndFamily = FF_SWISS;
    lf.SetFaceName("Arial");
    return lf;
}

bool UsableStep(double step) { return step > 0.0 && std::isfinite(step); }

void DrawLevelAxis(CDC& dc, int width, int height, double yMin, double yMax, double yStep, double yScale, bool hGrid,
                   COLORREF gridColor)
{
    dc.SetTextColor(kLabelColor);
    CPen lines;
    if (hGrid)
        lines.CreatePen(PS_DOT, 0, gridColor);
    else
        lines.CreatePen(PS_SOLID, 0, kTickColor);
    CPen* oldPen = dc.SelectObject(&lines);
    if (UsableStep(yStep)) {
        int drawn = 0;
        // Neither bound gets a line: from 0 to 100 in steps of 20 it draws 20, 40, 60 and 80. The
        // cap also ends the loop when the step is too small to change v.
        for (double v = yMin + yStep; v < yMax && drawn < kMaxAxisLines; v += yStep, ++drawn) {
            const int y = PixelCoord(height - (v - yMin) * yScale);
            dc.MoveTo(2, y);
            dc.LineTo(hGrid ? width - 2 : 10, y);
            char text[32];
            std::snprintf(text, sizeof text, "%.0f", v);
            dc.DrawText(text, CRect(3, 0, 503, y - 2), DT_SINGLELINE | DT_NOCLIP | DT_BOTTOM | DT_LEFT);
        }
    }
    // GDI cannot delete a pen that is still selected, so the old one goes back before lines is
    // destroyed.
    dc.SelectObject(oldPen);
}

}  // namespace chartaxes
