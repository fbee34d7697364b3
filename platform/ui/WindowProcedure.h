#pragma once

#include "platform/ui/UiTypes.h"

// The built-in behaviour of a window class (what a button, an edit or a
// plain window does with a message nobody else handled). One instance per
// window, so controls keep their state here.
class WindowProcedure {
public:
    virtual ~WindowProcedure() = default;
    // Default: the plain window's handling (DefaultWindowProc).
    virtual LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

// Handling every window class shares: text, font, background erasing,
// closing, colour messages.
LRESULT DefaultWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
