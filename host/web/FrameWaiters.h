#pragma once

#include "host/web/WebPorts.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace web {

// The long polls of /api/frame that wait for a newer frame. A waiting poll
// holds no thread: it is parked here, and one thread of ours wakes it (calls
// `wake` with its tag) when a frame newer than it has arrives, when its
// time is up, or when the server stops.
class FrameWaiters {
public:
    using Clock = std::chrono::steady_clock;
    enum class Park { Waiting, Full, Stopping };

    FrameWaiters(FrameSource& frames, std::size_t limit, std::function<void(void* tag)> wake);
    ~FrameWaiters();
    FrameWaiters(const FrameWaiters&) = delete;
    FrameWaiters& operator=(const FrameWaiters&) = delete;

    // Full when `limit` polls wait already; Stopping once Stop has begun.
    // The caller suspends the poll only after Waiting, and must expect the
    // wake at once.
    Park Add(void* tag, std::uint64_t after, Clock::time_point deadline);
    // Wakes every waiting poll, refuses new ones and returns once no wake
    // can come any more.
    void Stop();
    std::size_t Count() const;

private:
    struct Waiter {
        void* tag;
        std::uint64_t after;
        Clock::time_point deadline;
    };
    void Run();

    FrameSource& m_frames;
    const std::size_t m_limit;
    std::function<void(void*)> m_wake;
    mutable std::mutex m_mutex;
    std::condition_variable m_added;
    std::vector<Waiter> m_waiting;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace web
