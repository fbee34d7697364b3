#pragma once

#include "host/web/WebPorts.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace web {

// The long polls of /api/frame that wait for a newer frame. A waiting poll
// holds no thread: it is parked here, and one thread of ours wakes it (calls
// `wake` with its tag) when a frame newer than it has arrives, when its
// time is up, or when the server stops.
class FrameWaiters {
public:
    using Clock = std::chrono::steady_clock;
    // ClientFull: `perClient` polls of that client wait already; Full:
    // `total` polls of all clients together.
    enum class Park { Waiting, ClientFull, Full, Stopping };
    struct Limits {
        std::size_t perClient = 50;
        std::size_t total = 1000;
    };

    FrameWaiters(FrameSource& frames, Limits limits, std::function<void(void* tag)> wake);
    ~FrameWaiters();
    FrameWaiters(const FrameWaiters&) = delete;
    FrameWaiters& operator=(const FrameWaiters&) = delete;

    // Stopping once Stop has begun. The caller suspends the poll only after
    // Waiting, and must expect the wake at once.
    Park Add(void* tag, const std::string& client, std::uint64_t after, Clock::time_point deadline);
    // Wakes every waiting poll, refuses new ones and returns once no wake
    // can come any more.
    void Stop();
    std::size_t Count() const;

private:
    struct Waiter {
        void* tag;
        std::string client;
        std::uint64_t after;
        Clock::time_point deadline;
    };
    void Run();

    FrameSource& m_frames;
    const Limits m_limits;
    std::function<void(void*)> m_wake;
    mutable std::mutex m_mutex;
    std::condition_variable m_added;
    std::vector<Waiter> m_waiting;
    std::unordered_map<std::string, std::size_t> m_perClient;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace web
