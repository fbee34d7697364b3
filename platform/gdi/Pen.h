#pragma once

#include "platform/gdi/Color.h"

// A pen: PS_SOLID (width 0 and 1 draw one pixel wide; wider pens draw a
// square of that size at every point), PS_DOT, PS_DASH (always one pixel
// wide) or PS_NULL (draws nothing).
class CPen {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }

    // False for an unknown style or a negative width; the pen stays as it was.
    bool CreatePen(int style, int width, COLORREF color);
    // BLACK_PEN, WHITE_PEN or NULL_PEN.
    bool CreateStockObject(int index);
    bool DeleteObject();
    // Non-null while the pen is created.
    const void* GetSafeHandle() const { return m_created ? this : nullptr; }

    int Style() const { return m_style; }
    int Width() const { return m_width; }
    COLORREF Color() const { return m_color; }

private:
    bool m_created = false;
    int m_style = 0;
    int m_width = 0;
    COLORREF m_color = 0;
};
