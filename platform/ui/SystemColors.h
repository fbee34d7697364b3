#pragma once

#include "platform/gdi/Color.h"
#include "platform/ui/UiTypes.h"

// The system colours of the handheld's standard look.
COLORREF GetSysColor(int index);
// The brush of a system colour, as COLOR_* + 1 in a window class or a
// colour message.
HBRUSH GetSysColorBrush(int index);
// The colour a brush handle paints with; false for a hollow or null brush.
bool ResolveBrush(HBRUSH brush, COLORREF* color);
