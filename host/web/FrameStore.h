#pragma once

#include "host/web/WebPorts.h"

#include <condition_variable>
#include <mutex>

namespace web {

// The frame source the window system feeds: it keeps the newest encoded
// screen and wakes every waiting viewer when a different one arrives.
class FrameStore : public FrameSource {
public:
    // Returns the frame's number. A picture equal to the newest one is not a
    // new frame, so viewers are only sent screens that changed.
    std::uint64_t Publish(std::string png);

    Frame Newest() const override;
    Frame WaitNewer(std::uint64_t after, std::chrono::milliseconds timeout) override;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    Frame m_newest;
};

}  // namespace web
