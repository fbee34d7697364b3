/*
 * Checks and stores pen attributes; stock pens go through CreatePen too, which tests style and
 * width before writing a field.
 */
#include "platform/gdi/Pen.h"

#include "platform/gdi/GdiConstants.h"

bool CPen::CreatePen(int style, int width, COLORREF color)
{
    if (style != PS_SOLID && style != PS_DOT && style != PS_DASH && style != PS_NULL)
        return false;
    if (width < 0)
        return false;
    m_created = true;
    m_style = style;
    m_width = width;
    // Drops the top byte: 0xFF123456 is stored as 0x00123456.
    m_color = color & 0x00FFFFFF;
    return true;
}

bool CPen::CreateStockObject(int index)
{
    switch (index) {
    case BLACK_PEN:
        return CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
    case WHITE_PEN:
        return CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
    case NULL_PEN:
        return CreatePen(PS_NULL, 0, 0);
    default:
        return false;
    }
}

bool CPen::DeleteObject()
{
    // Taken before the reset, which clears the flag.
    const bool was = m_created;
    *this = CPen();
    return was;
}
