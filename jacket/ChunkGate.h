#pragma once

#include "platform/kernel/Event.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// Lets a script decide how many chunks the meter gets. While the gate is
// held, each sample read takes one chunk that was released to it, or waits
// for one; otherwise reads pass at the jacket's pace. One gate serves the
// jacket and the driver of every attach, so that a hold outlasts a removal.
// Reads come from the meter's acquisition thread, holds and releases from
// another thread.
class ChunkGate {
public:
    enum class Pass {
        Chunk,  // held: one released chunk taken
        Free,   // not held: the jacket's pace decides
        Closed  // held, and nothing released
    };
    struct Counts {
        std::uint64_t asked = 0;     // reads that came to the gate
        std::uint64_t released = 0;  // chunks released since the start
        std::uint64_t taken = 0;     // released chunks taken
        std::uint64_t askedAtLastTake = 0;
    };

    ChunkGate();

    void Hold();
    // Reads go at the jacket's pace again; what was released and not
    // taken is forgotten.
    void Resume();
    bool IsHeld() const;
    void Release(std::uint64_t chunks);

    // Set while a read would pass; the reader waits on it.
    const Event& OpenEvent() const { return m_open; }
    // A read came to the gate.
    void Ask();
    Pass TryPass();

    Counts Snapshot() const;
    // Waits until done(counts) holds. False once the counts have not
    // changed for `patience` (the reader has stopped asking).
    bool WaitUntil(const std::function<bool(const Counts&)>& done, std::chrono::milliseconds patience);

private:
    void UpdateOpenLocked();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    Event m_open;
    bool m_held = false;
    std::uint64_t m_budget = 0;
    Counts m_counts;
};
