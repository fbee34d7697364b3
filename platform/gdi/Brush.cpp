/*
 * Sets and clears the state of a brush. Stock brushes go through CreateSolidBrush, except the
 * hollow one, which counts as created although it paints nothing.
 */
#include "platform/gdi/Brush.h"

#include "platform/gdi/GdiConstants.h"

bool CBrush::CreateSolidBrush(COLORREF color)
{
    m_created = true;
    m_hollow = false;
    // Clearing the top byte keeps the stored colour in the 0x00BBGGRR form.
    m_color = color & 0x00FFFFFF;
    return true;
}

bool CBrush::CreateStockObject(int index)
{
    switch (index) {
    case WHITE_BRUSH:
        return CreateSolidBrush(RGB(255, 255, 255));
    case LTGRAY_BRUSH:
        return CreateSolidBrush(RGB(192, 192, 192));
    case GRAY_BRUSH:
        return CreateSolidBrush(RGB(128, 128, 128));
    case DKGRAY_BRUSH:
        return CreateSolidBrush(RGB(64, 64, 64));
    case BLACK_BRUSH:
        return CreateSolidBrush(RGB(0, 0, 0));
    case NULL_BRUSH:
        m_created = true;
        m_hollow = true;
        m_color = 0;
        return true;
    default:
        // An unknown index leaves the brush as it was.
        return false;
    }
}

bool CBrush::DeleteObject()
{
    const bool was = m_created;
    *this = CBrush();
    return was;
}
