#pragma once

#include "platform/ui/InputEvent.h"
#include "platform/ui/UiTypes.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The message queue of one user-interface thread. Any thread may post
// messages, input and idle work; only the owning thread takes from it.
// Taking follows the usual priorities: messages sent from other threads,
// posted messages, input, then paint (made only when nothing else waits),
// then timers. When there is nothing at all the thread sleeps until the next
// timer is due or something arrives: no polling.
class UiMessageQueue {
public:
    // The calling thread's queue, made on first use.
    static std::shared_ptr<UiMessageQueue> ForThisThread();
    // The calling thread's queue if it has one.
    static std::shared_ptr<UiMessageQueue> CurrentOrNull();

    UiMessageQueue();

    // Input waiting to be taken is bounded, so that a flood can neither
    // take the program's memory nor keep the thread from painting for long.
    static constexpr std::size_t kMaxInput = 1024;

    void Post(const MSG& msg);
    // False, with nothing queued, when the input does not all fit.
    bool PostInput(const InputEvent& input);
    bool PostInputs(const std::vector<InputEvent>& inputs);
    void PostQuit(int exitCode);
    // Runs fn on the owning thread the next time it has nothing to do.
    void RunWhenIdle(std::function<void()> fn);
    // A message sent from another thread: blocks until the owner handled it.
    LRESULT SendFromOtherThread(const MSG& msg);

    // Takes the next message; false (with WM_QUIT in *msg) once the quit
    // message is reached. With block false, returns false at once when
    // nothing waits and *msg is WM_NULL.
    bool Get(MSG* msg, bool block);
    // As Get, but gives up with WM_NULL once the clock reaches deadlineMs.
    bool GetUntil(MSG* msg, std::int64_t deadlineMs);
    // Whether Get would return something without blocking.
    bool HasWork();

    void SetTimer(HWND hwnd, UINT_PTR id, UINT periodMs);
    bool KillTimer(HWND hwnd, UINT_PTR id);
    void KillTimers(HWND hwnd);
    std::size_t TimerCount() const;

    bool QuitPosted() const;
    // Forgets a quit request and everything waiting; for a thread that runs
    // a second loop after the first one ended.
    void Reset();
    int QuitCode() const;

    // Number of times the owner went to sleep; tests use it to see that an
    // idle loop blocks instead of spinning.
    std::uint64_t Sleeps() const;

private:
    struct Timer {
        HWND hwnd;
        UINT_PTR id;
        std::int64_t period;
        std::int64_t due;
    };
    struct Sent {
        MSG msg;
        std::promise<LRESULT> result;
    };

    bool Take(MSG* msg, bool block, std::int64_t deadlineMs);
    std::optional<MSG> TakeDueTimer(std::int64_t now);
    std::int64_t NextTimerDue() const;

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<MSG> m_posted;
    std::deque<InputEvent> m_input;
    std::deque<std::shared_ptr<Sent>> m_sent;
    std::vector<std::function<void()>> m_idle;
    std::vector<Timer> m_timers;
    bool m_quit = false;
    int m_quitCode = 0;
    std::uint64_t m_sleeps = 0;
};
