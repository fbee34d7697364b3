/*
 * Turns presses on two arrows into steps of a position kept within a range. Handle receives the
 * window's messages; a press or a repeat tick goes to Step, which asks the parent, works out the
 * new position and stores it through SetPos, which also updates the buddy's text. Messages sent to
 * the parent can run code that destroys the control, so the window is looked up again after such
 * calls before work goes on.
 */
#include "platform/ui/UpDownControl.h"

#include "platform/gdi/DC.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowManager.h"

#include <algorithm>

// The range may run backwards: lower 100 and upper 0 still clamp to 0..100.
void UpDownControl::SetPos(HWND hwnd, int pos)
{
    int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
    m_pos = std::clamp(pos, lo, hi);
    WindowRecord* w = WindowManager::Get().Find(hwnd);
    if (w && m_buddy && (w->style & UDS_SETBUDDYINT))
        ::SetWindowText(m_buddy, std::to_string(m_pos));
}

void UpDownControl::Step(HWND hwnd, int delta)
{
    WindowRecord* w = WindowManager::Get().Find(hwnd);
    if (!w)
        return;
    // The upper arrow moves toward the upper end of the range.
    if (m_upper < m_lower)
        delta = -delta;
    // The notice is sent synchronously, so nm can live on the stack. The parent may refuse with a
    // non-zero answer or change iDelta, which is read back below.
    HWND parent = ::GetParent(hwnd);
    NMUPDOWN nm{};
    nm.hdr.hwndFrom = hwnd;
    nm.hdr.idFrom = UINT_PTR(w->id);
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = m_pos;
    nm.iDelta = delta;
    if (parent && ::SendMessage(parent, WM_NOTIFY, WPARAM(w->id), reinterpret_cast<LPARAM>(&nm)))
        return;
    // The parent may have destroyed the control while handling the notice.
    if (!WindowManager::Get().Find(hwnd))
        return;
    int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
    int next = m_pos + nm.iDelta;
    // Wrapping lands on the opposite end and does not carry the excess over: in 0..100, 95 plus 10
    // gives 0, and 0 minus 1 gives 100.
    if (w->style & UDS_WRAP) {
        if (next > hi)
            next = lo;
        if (next < lo)
            next = hi;
    }
    next = std::clamp(next, lo, hi);
    // At the end of a range that does not wrap, the clamp brings the position back to where it
    // was, and the parent gets no WM_VSCROLL.
    if (next == m_pos)
        return;
    SetPos(hwnd, next);
    // WM_VSCROLL has room for only the low 16 bits of the position; UDM_GETPOS32 returns it whole.
    if (parent) {
        ::SendMessage(parent, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, WORD(std::int16_t(m_pos))),
                      reinterpret_cast<LPARAM>(hwnd));
    }
}

void UpDownControl::AttachBuddy(HWND hwnd, HWND buddy)
{
    // Naming the same buddy again (the template's auto buddy, then the
    // dialog's own SetBuddy) must not take its room twice.
    bool again = buddy && buddy == m_buddy && m_aligned;
    m_buddy = buddy;
    WindowManager& wm = WindowManager::Get();
    WindowRecord* w = wm.Find(hwnd);
    WindowRecord* b = wm.Find(buddy);
    if (!w || !b)
        return;
    // With UDS_ALIGNRIGHT, a buddy spanning 10 to 110 and arrows 20 wide end up as buddy 10 to 90
    // and arrows 90 to 110.
    if ((w->style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) && !again) {
        // The arrows take the buddy's edge; the buddy gives up the room.
        int width = w->rect.Width();
        CRect br = b->rect;
        CRect mine;
        if (w->style & UDS_ALIGNRIGHT) {
            mine = {br.right - width, br.top, br.right, br.bottom};
            br.right -= width;
        } else {
            mine = {br.left, br.top, br.left + width, br.bottom};
            br.left += width;
        }
        wm.Move(b, br, true);
        wm.Move(w, mine, true);
        m_aligned = true;
    }
    if (w->style & UDS_SETBUDDYINT)
        ::SetWindowText(m_buddy, std::to_string(m_pos));
}

LRESULT UpDownControl::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowManager& wm = WindowManager::Get();
    WindowRecord* w = wm.Find(hwnd);
    if (!w)
        return 0;
    switch (message) {
    case WM_CREATE:
        if (w->style & UDS_AUTOBUDDY) {
            // The buddy is the control created just before.
            const auto& kids = w->parent->children;
            auto it = std::find(kids.begin(), kids.end(), w);
            // A first child has no control before it and gets no buddy here.
            if (it != kids.begin())
                AttachBuddy(hwnd, (*(it - 1))->handle);
        }
        return 0;
    case WM_SIZE:
        return 0;
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    // Paint fills both halves of the client area, so no background is needed.
    case WM_ERASEBKGND:
        return 1;
    // A double click counts as a press too, or quick tapping would lose steps.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        CPoint p = LParamToPoint(lParam);
        // At height 40, y below 20 is the upper arrow and the rest the lower.
        m_pressed = p.y < w->rect.Height() / 2 ? 1 : -1;
        ::SetCapture(hwnd);
        wm.Invalidate(w, nullptr, false);
        Step(hwnd, m_pressed);
        // Step may have led to the window's destruction or to a lost capture, which clears
        // m_pressed; in either case no repeat may start.
        if ((w = wm.Find(hwnd)) && m_pressed) {
            m_repeating = false;
            ::SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs);
        }
        return 0;
    }
    case WM_TIMER:
        if (wParam == kRepeatTimer && m_pressed) {
            // The first tick comes after 500 ms and resets the same timer to 100 ms, so an arrow
            // held for 700 ms steps at about 0, 500, 600 and 700.
            if (!m_repeating) {
                m_repeating = true;
                ::SetTimer(hwnd, kRepeatTimer, kRepeatMs);
            }
            Step(hwnd, m_pressed);
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (m_pressed) {
            // Cleared before the capture is released, so that a WM_CAPTURECHANGED arriving during
            // the release finds nothing left to do.
            m_pressed = 0;
            ::KillTimer(hwnd, kRepeatTimer);
            if (message == WM_LBUTTONUP && wm.Capture() == hwnd)
                ::ReleaseCapture();
            if ((w = wm.Find(hwnd))) {
                wm.Invalidate(w, nullptr, false);
                if (HWND parent = ::GetParent(hwnd)) {
                    ::SendMessage(parent, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, WORD(std::int16_t(m_pos))),
                                  reinterpret_cast<LPARAM>(hwnd));
                }
            }
        }
        return 0;
    case UDM_SETRANGE32:
        m_lower = int(std::intptr_t(wParam));
        m_upper = int(lParam);
        // Setting the position again pulls it into the new range and refreshes the buddy's text.
        SetPos(hwnd, m_pos);
        return 0;
    case UDM_GETRANGE32:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = m_lower;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = m_upper;
        return 0;
    case UDM_SETPOS32: {
        // The answer is the position before the change; the new one is clamped, so 250 in 0..100
        // is stored as 100.
        int old = m_pos;
        SetPos(hwnd, int(lParam));
        return old;
    }
    case UDM_GETPOS32:
        return m_pos;
    case UDM_SETBUDDY: {
        HWND old = m_buddy;
        AttachBuddy(hwnd, reinterpret_cast<HWND>(wParam));
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(m_buddy);
    case WM_ENABLE:
        wm.Invalidate(w, nullptr, false);
        return 0;
    default:
        return DefaultWindowProc(hwnd, message, wParam, lParam);
    }
}

void UpDownControl::Paint(HWND hwnd)
{
    WindowManager& wm = WindowManager::Get();
    WindowRecord* w = wm.Find(hwnd);
    CPaintDC dc(hwnd);
    CRect r = w->ClientRect();
    bool enabled = w->Enabled();  // a disabled owner does not grey its controls
    // An odd height gives the extra row to the lower arrow: 41 splits into 20 and 21.
    int mid = r.Height() / 2;
    CRect up(r.left, r.top, r.right, mid);
    CRect down(r.left, mid, r.right, r.bottom);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    COLORREF ink = enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
    dc.FillSolidRect(up, m_pressed == 1 ? GetSysColor(COLOR_BTNSHADOW) : face);
    dc.FillSolidRect(down, m_pressed == -1 ? GetSysColor(COLOR_BTNSHADOW) : face);
    ctl::Frame(dc, up, GetSysColor(COLOR_WINDOWFRAME));
    ctl::Frame(dc, down, GetSysColor(COLOR_WINDOWFRAME));
    ctl::Arrow(dc, up, true, ink);
    ctl::Arrow(dc, down, false, ink);
}
