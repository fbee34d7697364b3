#pragma once

#include "platform/gdi/Point.h"
#include "platform/ui/UiTypes.h"

// Raw input as a display backend delivers it: screen pixels and key codes.
// The user-interface thread turns it into window messages when it takes it.
struct InputEvent {
    enum class Kind { StylusDown, StylusUp, StylusMove, KeyDown, KeyUp, Char };
    Kind kind = Kind::StylusDown;
    CPoint pt;      // stylus events
    UINT code = 0;  // virtual key, or the character (a Unicode code point)
};
