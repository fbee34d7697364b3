#pragma once

#include "platform/gdi/Bitmap.h"
#include "skin/CSkinWidget.h"

// A vertical bar that shows the lowest `fraction` of the colour-scale
// picture, anchored at the bottom of its rectangle, so each colour stays at
// its height: a full bar is red at the top, a low one blue.
class CSkinLevelBar : public CSkinWidget {
public:
    CSkinLevelBar(void* owner, SkinCallback callback, int id, const CRect& rect);

    void Paint(CDC& dc) override;

    // Written by the screens, at most 1.0; 0 or less shows nothing.
    double fraction = 0.0;
    CBitmap picture;
};
