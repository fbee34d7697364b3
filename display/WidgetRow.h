#pragma once

#include "platform/gdi/Color.h"
#include "platform/gdi/Rect.h"

// One widget of a screen's layout: what it is, where, what a tap on it
// does, and how it looks before the first update.
struct WidgetRow {
    enum class Kind { Button, Label, LevelBar, StripChart, BarChart };
    // The view's actions, then the screens' own (their owner is the screen).
    enum class Action {
        None,
        TabMain,
        TabOctaveLeq,
        TabLeq,
        TabDose,
        TabLn,
        StartStop,
        NewTest,
        OverArrow,
        UnderArrow,
        Marker,
        PickMainMetric,
        PickLeqMetric,
        EditLnPercent,
        DoseSettings,
        CycleMainValue,
        SelectBand,
        ShortCum,
    };

    int id;
    Kind kind;
    CRect rect;
    Action action = Action::None;
    // Buttons: the lit picture, negative for toggle mode; 0 for none.
    int picture = 0;
    // Labels.
    COLORREF color = RGB(0, 0, 0);
    const char* text = "";
    bool alignLeft = false;
};
