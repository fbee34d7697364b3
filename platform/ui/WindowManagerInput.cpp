/*
 * Carries raw stylus and key input from a backend to the window that should get it. Posting only
 * puts events in the input queue; TranslateInput later picks the target and fills in the message,
 * without delivering it. It also remembers the last stylus press and which keys are down, so
 * events have to pass through it in the order they happened.
 */
#include "platform/ui/WindowManager.h"

#include "platform/ui/Messages.h"
#include "platform/ui/UiClock.h"
#include "platform/ui/UiMessageQueue.h"
#include "platform/ui/WindowClass.h"

#include <cstdlib>

void WindowManager::SetInputQueue(std::shared_ptr<UiMessageQueue> queue)
{
    std::lock_guard guard(m_lock);
    m_inputQueue = std::move(queue);
}

std::shared_ptr<UiMessageQueue> WindowManager::InputQueue() const
{
    std::lock_guard guard(m_lock);
    return m_inputQueue;
}

bool WindowManager::PostInput(const InputEvent& input)
{
    // Works on its own shared pointer, so the queue stays alive and m_lock is free during the
    // post, even if SetInputQueue swaps it meanwhile.
    auto q = InputQueue();
    return q && q->PostInput(input);
}

bool WindowManager::PostInputs(const std::vector<InputEvent>& inputs)
{
    auto q = InputQueue();
    return q && q->PostInputs(inputs);
}

bool WindowManager::TranslateInput(const InputEvent& input, MSG* msg)
{
    *msg = MSG{};
    msg->time = UiClock::NowMs();
    switch (input.kind) {
    case InputEvent::Kind::StylusDown:
    case InputEvent::Kind::StylusUp:
    case InputEvent::Kind::StylusMove: {
        // A captured window gets the stylus even outside its bounds, so the client coordinates may
        // be negative.
        WindowRecord* target = m_capture ? Find(m_capture) : HitTest(input.pt);
        if (!target || !ReallyEnabled(target))
            return false;
        CPoint o = ClientOrigin(target);
        CPoint client = input.pt - o;
        msg->hwnd = target->handle;
        msg->pt = input.pt;
        msg->lParam = PointToLParam(client);
        if (input.kind == InputEvent::Kind::StylusDown) {
            msg->message = WM_LBUTTONDOWN;
            msg->wParam = MK_LBUTTON;
            // Presses at 1000 ms on (100, 100) and 1400 ms on (110, 96) make a double tap: 400 ms
            // apart, 10 and 4 pixels off.
            bool dbl = target->cls && (target->cls->style & CS_DBLCLKS) && m_lastDownWindow == target->handle &&
                msg->time - m_lastDownTime <= kDoubleTapMs &&
                std::abs(input.pt.x - m_lastDownPoint.x) <= kDoubleTapDistance &&
                std::abs(input.pt.y - m_lastDownPoint.y) <= kDoubleTapDistance;
            if (dbl) {
                msg->message = WM_LBUTTONDBLCLK;
                // Forgetting the window makes a third quick tap a plain press instead of a second
                // double tap.
                m_lastDownWindow = nullptr;
            } else {
                m_lastDownWindow = target->handle;
                m_lastDownPoint = input.pt;
                m_lastDownTime = msg->time;
            }
        } else if (input.kind == InputEvent::Kind::StylusUp) {
            msg->message = WM_LBUTTONUP;
        } else {
            msg->message = WM_MOUSEMOVE;
            msg->wParam = MK_LBUTTON;
        }
        return true;
    }
    case InputEvent::Kind::KeyDown:
    case InputEvent::Kind::KeyUp: {
        bool down = input.kind == InputEvent::Kind::KeyDown;
        // Recorded before a target is sought, so KeyDown is right even when the key reaches
        // nobody.
        if (input.code < 256)
            m_keys[input.code] = down;
        // A window chosen for an application key comes before the focus, and the foreground window
        // is the last resort.
        HWND target = AppKeyWindow(input.code);
        if (!target)
            target = m_focus;
        if (!target) {
            if (WindowRecord* f = ForegroundWindow())
                target = f->handle;
        }
        WindowRecord* w = Find(target);
        if (!w)
            return false;
        msg->hwnd = target;
        msg->message = down ? WM_KEYDOWN : WM_KEYUP;
        msg->wParam = input.code;
        msg->lParam = 1;
        return true;
    }
    case InputEvent::Kind::Char: {
        HWND target = m_focus;
        if (!target) {
            if (WindowRecord* f = ForegroundWindow())
                target = f->handle;
        }
        if (!Find(target))
            return false;
        msg->hwnd = target;
        msg->message = WM_CHAR;
        msg->wParam = input.code;
        msg->lParam = 1;
        return true;
    }
    }
    return false;
}
