#pragma once

#include "display/WidgetRow.h"
#include "platform/gdi/Rect.h"

#include <array>
#include <vector>

// Where a screen puts the widgets that all five share, and their ids there.
struct CommonLayout {
    static constexpr int kNone = -1;

    // The tabs; kNone for the screen's own.
    int tabMain, tabOctaveLeq, tabLeq, tabDose, tabLn;
    int elapsed, levelBar, liveLevel;
    int caption;  // "SPL Meter"; kNone where the screen has none
    int job, area, startText, testText, startButton, newTest;
    int overArrow, underArrow, overText, underText;
    int firstScale;  // four scale labels, top to bottom
    CRect elapsedRect, levelBarRect, liveLevelRect, captionRect, testTextRect, newTestRect;
    int scaleLeft, scaleRight;
    std::array<std::array<int, 2>, 4> scaleRows;  // top, bottom
    // Main: job and area start empty and left-aligned; elsewhere centred
    // placeholders.
    bool plainJob;
};

// The shared widgets of one screen, as layout rows.
std::vector<WidgetRow> CommonWidgets(const CommonLayout& layout);
