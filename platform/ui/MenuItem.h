#pragma once

#include "platform/ui/UiTypes.h"

#include <string>
#include <vector>

// One item of a menu as the menu bar holds it, with the state its update
// handler gave it last.
struct MenuItem {
    std::string text;
    UINT id = 0;
    bool popup = false;
    bool separator = false;
    bool enabled = true;
    bool checked = false;
    std::vector<MenuItem> items;  // a pop-up's items
};
