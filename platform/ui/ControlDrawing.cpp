/*
 * Paints the shared parts of controls and message boxes using only solid rectangles, single pixels
 * and short text. PrepareColors comes first in a control's painting, because it sets the text and
 * background colours in dc and may fill over what is already there. The icons are a filled disc
 * from Circle with one bold character from Glyph on top, so that order matters.
 */
#include "platform/ui/ControlDrawing.h"

#include "platform/gdi/DC.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/UiFonts.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowManager.h"
#include "platform/ui/WindowRecord.h"

namespace ctl {

CFont* FontOf(const WindowRecord* w) { return w && w->font ? w->font : UiFonts::Normal(); }

void PrepareColors(HWND control, CDC& dc, const CRect& fill, bool fillBackground)
{
    // The defaults go into dc before the parent is asked, so its handler can override them through
    // the same dc.
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkColor(GetSysColor(COLOR_WINDOW));
    HWND parent = ::GetParent(control);
    HBRUSH brush = GetSysColorBrush(COLOR_WINDOW);
    if (parent) {
        auto answer = reinterpret_cast<HBRUSH>(
            ::SendMessage(parent, WM_CTLCOLOR, reinterpret_cast<WPARAM>(&dc), reinterpret_cast<LPARAM>(control)));
        // A null answer, or having no parent, leaves the window-colour brush in place.
        if (answer)
            brush = answer;
    }
    COLORREF color;
    if (fillBackground && ResolveBrush(brush, &color)) {
        dc.FillSolidRect(fill, color);
        dc.SetBkColor(color);
    }
}

void Frame(CDC& dc, const CRect& r, COLORREF color, int thickness)
{
    for (int i = 0; i < thickness; ++i) {
        CRect f = r;
        // Pass i draws four one-pixel strips i pixels inside r. A 10 by 10 rectangle is used up at
        // i = 5, so a larger thickness stops there.
        f.DeflateRect(i, i);
        if (f.IsRectEmpty())
            break;
        dc.FillSolidRect(f.left, f.top, f.Width(), 1, color);
        dc.FillSolidRect(f.left, f.bottom - 1, f.Width(), 1, color);
        dc.FillSolidRect(f.left, f.top, 1, f.Height(), color);
        dc.FillSolidRect(f.right - 1, f.top, 1, f.Height(), color);
    }
}

void Circle(CDC& dc, int x, int y, int d, COLORREF color, bool filled)
{
    // Pixel centres within a ring of width 2 (or the whole disc).
    double r = d / 2.0;
    double cx = x + r, cy = y + r;
    for (int py = y; py < y + d; ++py) {
        for (int px = x; px < x + d; ++px) {
            // Distances run from pixel centres, hence the 0.5. With d = 20 the disc takes squared
            // distances up to 100 and the outline those from 64 to 100.
            double dx = px + 0.5 - cx, dy = py + 0.5 - cy;
            double dist2 = dx * dx + dy * dy;
            bool inside = dist2 <= r * r;
            bool ring = dist2 >= (r - 2.0) * (r - 2.0);
            if (inside && (filled || ring))
                dc.SetPixel(px, py, color);
        }
    }
}

void Arrow(CDC& dc, const CRect& r, bool up, COLORREF color)
{
    int size = std::min(r.Width(), r.Height()) / 3;
    if (size < 2)
        size = 2;
    int cx = (r.left + r.right) / 2;
    int top = (r.top + r.bottom - size) / 2;
    for (int i = 0; i < size; ++i) {
        // Each row is 2 * half + 1 wide, so it stays centred on cx. In a 30 by 30 rectangle size
        // is 10: an up arrow grows from 1 to 19 pixels, a down arrow shrinks from 19 to 1.
        int half = up ? i : size - 1 - i;
        dc.FillSolidRect(cx - half, top + i, 2 * half + 1, 1, color);
    }
}

namespace {

void Glyph(CDC& dc, int x, int y, int d, std::string_view text, COLORREF color)
{
    CFont* font = UiFonts::Bold();
    CFont* old = dc.SelectObject(font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(color);
    CRect r(x, y, x + d, y + d);
    dc.DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // Only the font is put back; the transparent mode and the text colour stay changed in dc.
    dc.SelectObject(old);
}

}  // namespace

void QuestionIcon(CDC& dc, int x, int y, int d)
{
    Circle(dc, x, y, d, RGB(0, 51, 153), true);
    Glyph(dc, x, y, d, "?", RGB(255, 255, 255));
}

void StopIcon(CDC& dc, int x, int y, int d)
{
    Circle(dc, x, y, d, RGB(204, 0, 0), true);
    Glyph(dc, x, y, d, "X", RGB(255, 255, 255));
}

void InfoIcon(CDC& dc, int x, int y, int d, bool warning)
{
    Circle(dc, x, y, d, warning ? RGB(230, 170, 0) : RGB(0, 51, 153), true);
    Glyph(dc, x, y, d, warning ? "!" : "i", RGB(255, 255, 255));
}

}  // namespace ctl
