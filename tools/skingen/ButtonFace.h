#pragma once

#include "platform/gdi/Rect.h"

#include <string_view>

class SkinCanvas;

// A face of a pop-up panel (digit, weighting, averaging kind) and its lit
// picture: the same box, darker and pressed in. Drawn at the lit picture's
// size, so the picture copied at the button's top-left covers the face.
class ButtonFace {
public:
    // subscript: a small lowered "s" follows the caption (Leq s).
    static void Draw(SkinCanvas& canvas, const CRect& r, std::string_view caption, bool subscript, bool pressed);
    // OK and CLR: the caption in a dashed frame.
    static void DrawDashed(SkinCanvas& canvas, const CRect& r, std::string_view caption);
    // The caption of the face that lit picture litId belongs to; false for
    // an id that is no face.
    static bool CaptionOf(int litId, std::string_view* caption, bool* subscript);
    // The face of lit picture litId at (x, y), at the picture's size.
    static void DrawFor(SkinCanvas& canvas, int litId, int x, int y, bool pressed);
};
