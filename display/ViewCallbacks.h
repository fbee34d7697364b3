#pragma once

#include "skin/CSkinWidget.h"

// What the view does for the widgets of its screens: the callbacks of the
// tabs, Start/Stop, new test, the range arrows, and those screen buttons
// that need the view itself (its data file, or the view as the parent of a
// pop-up panel). Each is called with `view` as its owner.
struct CViewCallbacks {
    void* view = nullptr;
    SkinCallback onTabMain = nullptr;
    SkinCallback onTabOctaveLeq = nullptr;
    SkinCallback onTabLeq = nullptr;
    SkinCallback onTabDose = nullptr;
    SkinCallback onTabLn = nullptr;
    SkinCallback onStartStop = nullptr;
    SkinCallback onResetButton = nullptr;
    SkinCallback onOverIndicator = nullptr;
    SkinCallback onUnderIndicator = nullptr;
    SkinCallback onMarker = nullptr;          // Main: ids 14 to 23
    SkinCallback onPickMainMetric = nullptr;  // Main: ids 26 to 28
    SkinCallback onPickLeqMetric = nullptr;   // Leq: ids 16 to 18
    SkinCallback onEditLnPercent = nullptr;   // Ln: ids 8 to 12
    SkinCallback onDoseSettings = nullptr;    // Dose: id 15
};
