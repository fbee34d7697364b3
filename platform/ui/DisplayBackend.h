#pragma once

#include "platform/gdi/Rect.h"
#include "platform/gdi/Region.h"

class Surface;

// What a display backend receives: finished frames with the area drawn
// since the previous one, and the soft input panel going up or down.
// Input goes the other way, through WindowManager::PostInput.
class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    virtual void Present(const Surface& screen, const Region& dirty) = 0;
    virtual void SipChanged(bool up, const CRect& area)
    {
        (void)up;
        (void)area;
    }
};
