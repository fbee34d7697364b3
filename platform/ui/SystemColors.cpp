/*
 * Maps system colour indices to fixed RGB values and lets a brush handle stand for either an index
 * or a real brush. GetSysColorBrush encodes an index as a small number, and ResolveBrush tells
 * that number from a CBrush address and returns the colour.
 */
#include "platform/ui/SystemColors.h"

#include "platform/gdi/Brush.h"
#include "platform/ui/Styles.h"

COLORREF GetSysColor(int index)
{
    switch (index) {
    case COLOR_BACKGROUND:
        return RGB(0, 0, 0);
    case COLOR_ACTIVECAPTION:
        return RGB(0, 51, 153);
    case COLOR_CAPTIONTEXT:
        return RGB(255, 255, 255);
    case COLOR_MENU:
        return RGB(214, 214, 214);
    case COLOR_MENUTEXT:
        return RGB(0, 0, 0);
    case COLOR_WINDOW:
        return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME:
        return RGB(0, 0, 0);
    case COLOR_WINDOWTEXT:
        return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT:
        return RGB(0, 51, 153);
    case COLOR_HIGHLIGHTTEXT:
        return RGB(255, 255, 255);
    case COLOR_BTNFACE:
        return RGB(214, 214, 214);
    case COLOR_BTNSHADOW:
        return RGB(128, 128, 128);
    case COLOR_GRAYTEXT:
        return RGB(128, 128, 128);
    case COLOR_BTNTEXT:
        return RGB(0, 0, 0);
    case COLOR_3DDKSHADOW:
        return RGB(64, 64, 64);
    case COLOR_3DLIGHT:
        return RGB(255, 255, 255);
    case COLOR_STATIC:
        return RGB(255, 255, 255);
    case COLOR_STATICTEXT:
        return RGB(0, 0, 0);
    case COLOR_SCROLLBAR:
        return RGB(214, 214, 214);
    // An index with no case of its own gives white.
    default:
        return RGB(255, 255, 255);
    }
}

// Adds one so that index 0 does not become a null handle. COLOR_WINDOW, 5, is stored as 6 and
// resolves back to white.
HBRUSH GetSysColorBrush(int index) { return reinterpret_cast<HBRUSH>(std::uintptr_t(index + 1)); }

bool ResolveBrush(HBRUSH brush, COLORREF* color)
{
    auto value = reinterpret_cast<std::uintptr_t>(brush);
    // On false *color is left unset, so callers must check the result before using it.
    if (value == 0)
        return false;
    if (value <= 64) {
        *color = GetSysColor(int(value) - 1);
        return true;
    }
    // A larger value is taken as the address of a CBrush, which must still exist.
    const CBrush* b = reinterpret_cast<const CBrush*>(brush);
    if (!b->GetSafeHandle() || b->IsHollow())
        return false;
    *color = b->Color();
    return true;
}
