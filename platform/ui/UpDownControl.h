#pragma once

#include "platform/ui/UiTypes.h"
#include "platform/ui/WindowProcedure.h"

// The up-down control ("msctls_updown32"): two arrows that step a position
// within a range, telling the parent first (UDN_DELTAPOS, which it may
// refuse by answering non-zero) and after (WM_VSCROLL). With a buddy and
// UDS_ALIGNRIGHT it sits at the buddy's right edge; with UDS_SETBUDDYINT it
// writes the position into the buddy. Holding an arrow repeats the step.
class UpDownControl : public WindowProcedure {
public:
    LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    static constexpr UINT_PTR kRepeatTimer = 1;
    static constexpr UINT kFirstRepeatMs = 500;
    static constexpr UINT kRepeatMs = 100;

private:
    void Paint(HWND hwnd);
    void Step(HWND hwnd, int delta);
    void SetPos(HWND hwnd, int pos);
    void AttachBuddy(HWND hwnd, HWND buddy);

    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
    HWND m_buddy = nullptr;
    bool m_aligned = false;  // placed at m_buddy's edge already
    int m_pressed = 0;       // +1 upper arrow, -1 lower arrow, 0 none
    bool m_repeating = false;
};
