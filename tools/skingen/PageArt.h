#pragma once

#include "platform/gdi/Rect.h"

#include <array>

class SkinCanvas;

// The five screens: every tap zone's face where the zone lies, the captions
// that belong to the pictures, and room for the texts drawn over them.
class PageArt {
public:
    enum class Tab { Main, OctaveLeq, Leq, Dose, Ln };

    static void Main(SkinCanvas& canvas);
    static void Leq(SkinCanvas& canvas);
    static void OctaveLeq(SkinCanvas& canvas);
    static void Dose(SkinCanvas& canvas);
    static void Ln(SkinCanvas& canvas);

private:
    // Background, range arrows, tab row, Start/Stop and new-test boxes,
    // elapsed time.
    static void Common(SkinCanvas& canvas, Tab current, const CRect& newTest, const CRect& elapsed);
    static void Tabs(SkinCanvas& canvas, Tab current);
    // The black slot of the level bar with a tick at each scale label.
    static void LevelSlot(SkinCanvas& canvas, const CRect& bar, const std::array<int, 4>& labelCentres);
    static void ChartWell(SkinCanvas& canvas, const CRect& chart);
    static void Caption(SkinCanvas& canvas, const char* text, const CRect& r, int height, unsigned format);
    static void SettingsIcon(SkinCanvas& canvas, const CRect& r);
};
