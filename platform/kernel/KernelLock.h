#pragma once

#include <condition_variable>
#include <mutex>

// The kernel's one lock. The state of every waitable object (events,
// message queues, threads) lives under it, so a wait on several objects
// sees them all at one instant, and every change wakes all waiters, who
// then look again. The system has a handful of threads; one lock is plenty.
class KernelLock {
public:
    static std::mutex& Mutex();
    static std::condition_variable& Changed();
    // Wakes every waiter; call after a change made under Mutex(), or after
    // a change of the clock (which has its own lock).
    static void NotifyAll();
};
