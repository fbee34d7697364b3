#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

// The window system's view of the system clock: milliseconds, and waits
// that end early when notified. Timers, double-tap intervals and script waits
// all read it, so a test that speeds the clock up keeps them in order.
class UiClock {
public:
    static std::int64_t NowMs();
    // Waits on cv until notified or until the clock reaches deadlineMs
    // (negative: no deadline).
    static void WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, std::int64_t deadlineMs);
    // Sleeps the calling thread for ms clock milliseconds.
    static void Sleep(std::int64_t ms);
};
