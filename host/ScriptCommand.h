#pragma once

#include <optional>
#include <string>
#include <vector>

// One line of an input script, checked and decoded.
struct ScriptCommand {
    enum class Kind { Tap, Down, Up, DoubleTap, Key, Text, Menu, Wait, Snapshot, Jacket, Click, Set, Quit };
    Kind kind = Kind::Quit;
    int line = 0;
    int x = 0, y = 0;    // screen pixels
    unsigned key = 0;    // virtual key
    bool ctrl = false;   // key with Ctrl held
    bool shift = false;  // key with Shift held
    long waitMs = 0;
    int id = 0;        // a control of the active dialog or message box (click, set)
    std::string text;  // text, menu path, snapshot file, jacket action and its argument, an edit's new text
};

// Reads a whole script: one command a line, blank lines and lines starting
// with '#' skipped. An error names the line ("3: ...").
std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& source, std::string* error);
// The virtual key a script names: up, down, left, right, enter, escape, tab,
// backspace, delete, space, home, end, app1 .. app6, a letter or digit, or a
// number (decimal or 0x hex); optionally after "ctrl+" and/or "shift+".
bool ParseKeyName(const std::string& name, unsigned* key, bool* ctrl, bool* shift);
