#pragma once

#include <chrono>
#include <cstdint>

// The one clock of the system: monotonic microseconds since the process
// started. Sleeps, waits, timers and the jacket's pacing all read it, so a
// test can run it faster than the wall clock, or stop it and step it by
// hand, and everything that waits on time still happens in order.
class Clock {
public:
    static std::int64_t NowUs();
    static std::int64_t NowMs() { return NowUs() / 1000; }

    // Runs the clock at `rate` times the wall clock from its current reading
    // on (1 is real time). A rate that is not positive freezes it.
    static void SetRate(double rate);
    static double Rate();
    // Stops the clock; then only Advance moves it.
    static void Freeze() { SetRate(0.0); }
    static bool IsFrozen() { return Rate() <= 0.0; }
    // Moves the clock forward, waking whatever waits for the new time.
    static void Advance(std::int64_t us);
    static void UseRealTime() { SetRate(1.0); }

    // The wall-clock point at which the clock reaches deadlineUs at its
    // present rate, or time_point::max() while frozen. Every change of rate
    // or reading wakes the kernel's waiters so that they can ask again.
    static std::chrono::steady_clock::time_point WallTimeOf(std::int64_t deadlineUs);
};
