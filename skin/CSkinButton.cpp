/*
 * Tracks a button's pressed and latched state and draws its lit picture while down is 1.
 */
#include "skin/CSkinButton.h"

#include "platform/gdi/DC.h"

CSkinButton::CSkinButton(void* owner_, SkinCallback callback_, int id_, const CRect& rect_, int pictureId)
    : CSkinWidget(owner_, callback_, id_, rect_)
{
    // For example, -131 means toggle mode with bitmap 131.
    if (pictureId < 0) {
        toggleMode = 1;
        pictureId = -pictureId;
    }
    if (pictureId != 0) {
        hasPicture = 1;
        picture.LoadBitmap(unsigned(pictureId));
    }
}

void CSkinButton::Press() { down = 1; }

void CSkinButton::Release()
{
    // A latched button stays lit when the press ends.
    if (!latched)
        down = 0;
}

void CSkinButton::Click()
{
    if (toggleMode == 1)
        latched = latched ? 0 : 1;
    // The callback gets this settled state, so a toggle button reports 1 and 0 on alternate taps.
    down = latched;
    if (callback)
        callback(owner, id, down);
}

void CSkinButton::Paint(CDC& dc)
{
    if (down != 1 || !hasPicture || !picture.GetSafeHandle())
        return;
    CDC source;
    source.CreateCompatibleDC(&dc);
    CBitmap* old = source.SelectObject(&picture);
    const CSize size = picture.GetSize();
    // A straight copy at the top-left corner: the picture is drawn to lie
    // exactly over the face in the skin.
    dc.BitBlt(rect.left, rect.top, size.cx, size.cy, &source, 0, 0, SRCCOPY);
    // The bitmap must be out of the DC before the DC goes away.
    source.SelectObject(old);
}
