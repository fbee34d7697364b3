#pragma once

#include "platform/gdi/Color.h"
#include "platform/gdi/Rect.h"
#include "platform/ui/UiTypes.h"

#include <string_view>

class CDC;
class CFont;
class WindowRecord;

// Drawing pieces the standard controls and the shell share.
namespace ctl {

// The font a control draws with: its own, or the shell's.
CFont* FontOf(const WindowRecord* w);
// Asks the parent for the control's colours (WM_CTLCOLOR); fills the
// background with the brush it answers and leaves the text colour in dc.
void PrepareColors(HWND control, CDC& dc, const CRect& fill, bool fillBackground = true);
// A frame `thickness` pixels wide just inside r.
void Frame(CDC& dc, const CRect& r, COLORREF color, int thickness = 1);
// A circle of diameter d with its top-left at (x, y): outline, or filled.
void Circle(CDC& dc, int x, int y, int d, COLORREF color, bool filled);
// A solid triangle pointing up or down, centred in r.
void Arrow(CDC& dc, const CRect& r, bool up, COLORREF color);
// The icons of message boxes, drawn in a square of side d.
void QuestionIcon(CDC& dc, int x, int y, int d);
void StopIcon(CDC& dc, int x, int y, int d);
void InfoIcon(CDC& dc, int x, int y, int d, bool warning);

}  // namespace ctl
