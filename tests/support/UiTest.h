#pragma once

#include "platform/gdi/Surface.h"
#include "platform/kernel/Clock.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/UiMessageQueue.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowManager.h"
#include "tests/support/GoldenImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>
#include <vector>

// Every test starts with an empty screen and a clean queue, and ends by
// destroying what it left on the screen.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::UseRealTime();
        m_queue = UiMessageQueue::ForThisThread();
        m_queue->Reset();
        WindowManager::Get().SetInputQueue(m_queue);
        WindowManager::Get().SetBackend(nullptr);
    }
    void TearDown() override
    {
        std::vector<HWND> tops;
        for (WindowRecord* t : WindowManager::Get().Root()->children)
            tops.push_back(t->handle);
        for (HWND h : tops)
            ::DestroyWindow(h);
        m_queue->Reset();
        PumpPending();
        Clock::UseRealTime();
    }

    // Dispatches everything that waits, paint included; returns the count.
    int PumpPending()
    {
        int n = 0;
        while (::PumpWaitingMessage() == 1)
            ++n;
        return n;
    }
    // Steps a frozen clock by stepMs up to ms, letting the loop catch up
    // after every step: timers fire exactly when due, whatever the machine's speed.
    void Advance(std::int64_t ms, std::int64_t stepMs)
    {
        for (std::int64_t t = 0; t < ms; t += stepMs) {
            Clock::Advance(stepMs * 1000);
            PumpPending();
        }
    }
    // The same from another thread while this one sits in a (nested) loop;
    // then runs `then` on the loop's thread. Join the returned thread.
    std::thread AdvanceFromOutside(int steps, std::int64_t stepMs, std::function<void()> then)
    {
        auto queue = m_queue;
        return std::thread([queue, steps, stepMs, then] {
            auto idle = [&] {
                auto done = std::make_shared<std::promise<void>>();
                auto f = done->get_future();
                queue->RunWhenIdle([done] { done->set_value(); });
                f.wait();
            };
            idle();
            for (int i = 0; i < steps; ++i) {
                Clock::Advance(stepMs * 1000);
                idle();
            }
            queue->RunWhenIdle(then);
        });
    }
    // Runs the loop for ms of the clock.
    void PumpFor(std::int64_t ms)
    {
        std::int64_t end = Clock::NowMs() + ms;
        MSG msg;
        while (Clock::NowMs() < end) {
            if (m_queue->GetUntil(&msg, end)) {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            } else if (msg.message == WM_QUIT) {
                break;
            }
        }
    }
    void Input(InputEvent::Kind kind, int x, int y)
    {
        InputEvent e;
        e.kind = kind;
        e.pt = {x, y};
        WindowManager::Get().PostInput(e);
    }
    void Tap(int x, int y)
    {
        Input(InputEvent::Kind::StylusDown, x, y);
        Input(InputEvent::Kind::StylusUp, x, y);
        PumpPending();
    }
    void Key(UINT vk)
    {
        PostKey(vk);
        PumpPending();
    }
    void Type(const std::string& text)
    {
        PostText(text);
        PumpPending();
    }
    static void PostText(const std::string& text)
    {
        for (unsigned char c : text) {
            InputEvent e;
            e.kind = InputEvent::Kind::Char;
            e.code = c;
            WindowManager::Get().PostInput(e);
        }
    }
    static Pixel ScreenAt(int x, int y) { return WindowManager::Get().Screen()->At(x, y); }

    // Queues a tap at the middle of a window (it arrives in whatever loop runs).
    static void PostTapOn(HWND hwnd)
    {
        WindowRecord* w = WindowManager::Get().Find(hwnd);
        ASSERT_NE(w, nullptr);
        CPoint c = WindowManager::Get().ScreenRect(w).CenterPoint();
        for (auto kind : {InputEvent::Kind::StylusDown, InputEvent::Kind::StylusUp}) {
            InputEvent e;
            e.kind = kind;
            e.pt = c;
            WindowManager::Get().PostInput(e);
        }
    }
    static void PostKey(UINT vk)
    {
        for (auto kind : {InputEvent::Kind::KeyDown, InputEvent::Kind::KeyUp}) {
            InputEvent e;
            e.kind = kind;
            e.code = vk;
            WindowManager::Get().PostInput(e);
        }
    }
    // Runs fn the next time the loop (a nested one too) has nothing to do.
    void WhenIdle(std::function<void()> fn) { m_queue->RunWhenIdle(std::move(fn)); }
    static HWND Foreground()
    {
        WindowRecord* f = WindowManager::Get().ForegroundWindow();
        return f ? f->handle : nullptr;
    }

    std::shared_ptr<UiMessageQueue> m_queue;
};

// The whole screen against golden/NAME.png of this folder.
inline ::testing::AssertionResult ScreenMatchesGolden(const std::string& name)
{
    return MatchesGolden(*WindowManager::Get().Screen(), name);
}
