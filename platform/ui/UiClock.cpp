#include "platform/ui/UiClock.h"

#include "platform/kernel/Clock.h"
#include "platform/kernel/Thread.h"

#include <algorithm>
#include <chrono>

std::int64_t UiClock::NowMs() { return Clock::NowMs(); }

void UiClock::WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, std::int64_t deadlineMs)
{
    using Wall = std::chrono::steady_clock;
    // A clock that runs at another rate may change rate or be stepped while
    // we wait, and only the kernel's own waiters hear of it: look again
    // every few milliseconds then. At real time the wait is a plain sleep.
    bool realTime = Clock::Rate() == 1.0;
    Wall::time_point until = Wall::time_point::max();
    if (deadlineMs >= 0)
        until = Clock::WallTimeOf(deadlineMs * 1000);
    if (!realTime)
        until = std::min(until, Wall::now() + std::chrono::milliseconds(5));
    if (until == Wall::time_point::max()) {
        cv.wait(lock);
    } else {
        cv.wait_until(lock, until);
    }
}

void UiClock::Sleep(std::int64_t ms)
{
    if (ms > 0)
        Thread::Sleep(std::uint32_t(ms));
}
