#pragma once

#include "platform/gdi/Color.h"

// A solid brush, or a hollow one that fills nothing.
class CBrush {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }

    bool CreateSolidBrush(COLORREF color);
    // WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH.
    bool CreateStockObject(int index);
    bool DeleteObject();
    const void* GetSafeHandle() const { return m_created ? this : nullptr; }

    bool IsHollow() const { return m_hollow; }
    COLORREF Color() const { return m_color; }

private:
    bool m_created = false;
    bool m_hollow = false;
    COLORREF m_color = 0;
};
