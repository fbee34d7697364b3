#include "skin/CSkinLevelBar.h"

#include "platform/gdi/DC.h"
#include "skin/SkinBitmaps.h"

CSkinLevelBar::CSkinLevelBar(void* owner_, SkinCallback callback_, int id_, const CRect& rect_)
    : CSkinWidget(owner_, callback_, id_, rect_)
{
    picture.LoadBitmap(skinbmp::kLevelBar);
}

void CSkinLevelBar::Paint(CDC& dc)
{
    const int h = rect.bottom - rect.top;
    const double m = h * (1.0 - fraction);
    // Nothing to draw for an empty bar; this also keeps the conversion below
    // in range for any fraction.
    if (!(m < h) || !picture.GetSafeHandle())
        return;
    const int skip = m < -h ? -h : int(m);
    CDC source;
    source.CreateCompatibleDC(&dc);
    CBitmap* old = source.SelectObject(&picture);
    dc.BitBlt(rect.left, rect.top + skip, rect.right - rect.left, h - skip, &source, 0, skip, SRCCOPY);
    source.SelectObject(old);
}
