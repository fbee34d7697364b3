#pragma once

#include "platform/ui/WindowProcedure.h"

// The "STATIC" class: text left-aligned (wrapping at words), centred or
// right-aligned, in the colours the parent answers to WM_CTLCOLOR. Taps go
// through to nobody, as statics take no input.
class StaticControl : public WindowProcedure {
public:
    LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(HWND hwnd);
};
