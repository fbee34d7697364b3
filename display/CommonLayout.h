#pragma once

#include "display/WidgetRow.h"
#include "platform/gdi/Rect.h"

#include <array>
#include <vector>

// Where a screen puts the widgets that all five share, and their ids there.
// Each screen names every member in its table with designated initialisers.
// No member has a default, so the build (-Wextra -Werror) refuses a table
// that leaves one out, and designators must keep the members' order: a
// member added or moved cannot shift the values of the others.
struct CommonLayout {
    static constexpr int kNone = -1;

    // One scale label's rows.
    struct ScaleRow {
        int top, bottom;
    };

    // The tabs; kNone for the screen's own.
    int tabMain, tabOctaveLeq, tabLeq, tabDose, tabLn;
    int elapsed, levelBar, liveLevel;
    int caption;  // "SPL Meter"; kNone where the screen has none
    int job, area, startText, testText, startButton, newTest;
    int overArrow, underArrow, overText, underText;
    int firstScale;  // four scale labels, top to bottom
    CRect elapsedRect, levelBarRect, liveLevelRect, captionRect, testTextRect, newTestRect;
    int scaleLeft, scaleRight;
    std::array<ScaleRow, 4> scaleRows;
    // Main: job and area start empty and left-aligned; elsewhere centred
    // placeholders.
    bool plainJob;
};

// The shared widgets of one screen, as layout rows.
std::vector<WidgetRow> CommonWidgets(const CommonLayout& layout);
