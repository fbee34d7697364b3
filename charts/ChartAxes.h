#pragma once

#include "platform/gdi/Color.h"
#include "platform/gdi/LogFont.h"

class CDC;

// What the two charts draw alike: their font, the colours of labels and
// plain ticks, and the level axis of the background layer.
namespace chartaxes {

inline constexpr COLORREF kLabelColor = RGB(200, 200, 120);
inline constexpr COLORREF kTickColor = RGB(200, 200, 200);

// Arial, 16 pixels, normal weight, swiss family.
LOGFONT Font();

// A step that an axis loop can take: positive and finite.
bool UsableStep(double step);

// Level labels and lines for v = yMin + yStep while v < yMax: a line at
// y(v) = height - (v - yMin) * yScale across the width (dotted in
// gridColor) or a short tick at the left (solid, light grey), and v with
// "%.0f" just above it at the left. The label colour is left selected.
void DrawLevelAxis(CDC& dc, int width, int height, double yMin, double yMax, double yStep, double yScale, bool hGrid,
                   COLORREF gridColor);

}  // namespace chartaxes
