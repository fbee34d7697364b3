#pragma once

#include "host/web/WebPorts.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace web {

// The frame source the window system feeds: it keeps the newest encoded
// screen and wakes every waiting viewer when a different one arrives.
class FrameStore : public FrameSource {
public:
    // Returns the frame's number. A picture equal to the newest one is not a
    // new frame, so viewers are only sent screens that changed.
    std::uint64_t Publish(std::string png);
    // A screen that differs from the newest, with the patch that turns the
    // newest into it (or none).
    std::uint64_t Publish(std::shared_ptr<FramePicture> picture, std::shared_ptr<const FramePatch> patch);

    Frame Newest() const override;
    Frame WaitNewer(std::uint64_t after, std::chrono::milliseconds timeout) override;

    // Encoding a screen nobody watches is wasted: the encoder asks Wanted()
    // and is woken through OnWant's call when a viewer asks again, so that
    // the screen presented meanwhile is encoded at once.
    void Want(std::chrono::milliseconds span) override;
    bool Wanted() const;
    // Called on the asking server thread; nothing runs it once it is reset.
    void OnWant(std::function<void()> wake);

private:
    using Clock = std::chrono::steady_clock;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    Frame m_newest;
    std::atomic<Clock::rep> m_wantedUntil{0};
    std::mutex m_wakeMutex;
    std::function<void()> m_wake;
};

}  // namespace web
