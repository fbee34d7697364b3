/*
 * Blocks a thread on the kernel's one condition variable until an object is signalled or the clock
 * reaches a deadline. ForAny turns a time-out into a deadline, ForAnyUntil takes the kernel lock,
 * and WaitLocked loops under it. SleepUntil runs the same loop with no objects, so only the
 * deadline can end it.
 */
#include "platform/kernel/Wait.h"

#include "platform/kernel/Clock.h"
#include "platform/kernel/KernelLock.h"

#include <limits>
#include <mutex>

namespace {

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

// The common loop: objects may be empty for a plain sleep.
int WaitLocked(std::unique_lock<std::mutex>& lock, std::span<const KernelObject* const> objects,
               std::int64_t deadlineUs)
{
    for (;;) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const KernelObject* o = objects[i];
            if (!o || !o->IsOpenLocked())
                return Wait::kFailed;
            if (o->IsSignalledLocked())
                return static_cast<int>(i);
        }
        // Comes after the objects, so a signalled object wins over a deadline already past, and a
        // time-out of 0 works as a poll.
        if (deadlineUs != kNever && Clock::NowUs() >= deadlineUs)
            return Wait::kTimeout;
        // Worked out afresh on each pass, because the wake may have come from a change of the
        // clock.
        auto wall = deadlineUs == kNever ? std::chrono::steady_clock::time_point::max() : Clock::WallTimeOf(deadlineUs);
        if (wall == std::chrono::steady_clock::time_point::max())
            KernelLock::Changed().wait(lock);
        else
            KernelLock::Changed().wait_until(lock, wall);
    }
}

}  // namespace

std::int64_t Wait::DeadlineAfterMs(std::uint32_t timeoutMs)
{
    if (timeoutMs == kInfinite)
        return kNever;
    // Widened before the multiplication: 5,000,000 ms makes 5,000,000,000 us, too much for 32
    // bits.
    return Clock::NowUs() + static_cast<std::int64_t>(timeoutMs) * 1000;
}

int Wait::ForAny(std::span<const KernelObject* const> objects, std::uint32_t timeoutMs)
{
    return ForAnyUntil(objects, DeadlineAfterMs(timeoutMs));
}

int Wait::ForAnyUntil(std::span<const KernelObject* const> objects, std::int64_t deadlineUs)
{
    if (objects.empty())
        return kFailed;
    std::unique_lock lock(KernelLock::Mutex());
    return WaitLocked(lock, objects, deadlineUs);
}

void Wait::SleepUntil(std::int64_t deadlineUs)
{
    std::unique_lock lock(KernelLock::Mutex());
    WaitLocked(lock, {}, deadlineUs);
}
