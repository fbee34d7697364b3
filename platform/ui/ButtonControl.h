#pragma once

#include "platform/ui/WindowProcedure.h"

// The "BUTTON" class: push and default push buttons, auto radio buttons
// (checking one clears the others of its group), check boxes and group
// boxes. A click is a press and a release inside the button; sliding off
// before lifting cancels it.
class ButtonControl : public WindowProcedure {
public:
    LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(HWND hwnd);
    void Click(HWND hwnd);

    UINT m_check = 0;
    bool m_pressed = false;
    bool m_tracking = false;
};
