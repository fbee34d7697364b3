/*
 * Derives an adjustable clock from the steady wall clock by keeping an anchor, which is a reading
 * and the wall time it was taken at, plus a rate. Readings extrapolate from the anchor. SetRate
 * and Advance first bring the anchor up to the present, then notify the kernel's waiters. One
 * mutex guards the whole state.
 */
#include "platform/kernel/Clock.h"

#include "platform/kernel/KernelLock.h"

#include <mutex>

namespace {

using Wall = std::chrono::steady_clock;

// The reading is baseUs at baseWall and moves at `rate` from there.
struct ClockState {
    std::mutex mutex;
    std::int64_t baseUs = 0;
    Wall::time_point baseWall = Wall::now();
    double rate = 1.0;
};

ClockState& State()
{
    static ClockState& state = *new ClockState;  // read until the very end
    return state;
}

std::int64_t ReadingLocked(const ClockState& s, Wall::time_point now)
{
    if (s.rate <= 0.0)
        return s.baseUs;
    auto wallUs = std::chrono::duration_cast<std::chrono::microseconds>(now - s.baseWall).count();
    // Real time stays in integers, so long runs lose no precision to double.
    if (s.rate == 1.0)
        return s.baseUs + wallUs;
    return s.baseUs + static_cast<std::int64_t>(static_cast<double>(wallUs) * s.rate);
}

}  // namespace

std::int64_t Clock::NowUs()
{
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    return ReadingLocked(s, Wall::now());
}

double Clock::Rate()
{
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    return s.rate;
}

void Clock::SetRate(double rate)
{
    {
        ClockState& s = State();
        std::lock_guard lock(s.mutex);
        auto now = Wall::now();
        // Banks the time run so far at the old rate; without this the new rate would apply back to
        // the old anchor and the reading would jump.
        s.baseUs = ReadingLocked(s, now);
        s.baseWall = now;
        s.rate = rate > 0.0 ? rate : 0.0;
    }
    KernelLock::NotifyAll();
}

void Clock::Advance(std::int64_t us)
{
    if (us <= 0)
        return;
    {
        ClockState& s = State();
        std::lock_guard lock(s.mutex);
        auto now = Wall::now();
        s.baseUs = ReadingLocked(s, now) + us;
        s.baseWall = now;
    }
    KernelLock::NotifyAll();
}

Wall::time_point Clock::WallTimeOf(std::int64_t deadlineUs)
{
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.rate <= 0.0)
        return Wall::time_point::max();
    auto now = Wall::now();
    double remainingUs = static_cast<double>(deadlineUs - ReadingLocked(s, now)) / s.rate;
    if (remainingUs <= 0.0)
        return now;
    // Far deadlines (an infinite wait) must not overflow the wall clock.
    if (remainingUs > 1e15)
        return Wall::time_point::max();
    // The cast truncates, so one more microsecond keeps a waiter from waking just short: 1001 us
    // left at rate 2.0 is 500.5, which becomes 501.
    return now + std::chrono::microseconds(static_cast<std::int64_t>(remainingUs) + 1);
}
