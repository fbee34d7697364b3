#pragma once

#include "host/web/FrameStore.h"
#include "host/web/WebPorts.h"
#include "platform/ui/DisplayBackend.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class Surface;

// The web display as the window system sees it: finished frames go to the
// server's frame store as PNG, and the page's stylus, keys and text come
// back as input for the user-interface thread. Frames are encoded by a
// thread of its own from a copy of the screen, so the user-interface thread
// never waits for the encoder; a frame still waiting when a newer one comes
// is dropped.
class WebDisplay : public DisplayBackend, public web::InputSink, public web::MeterStatus {
public:
    // running is read from the server's threads; null: never running.
    WebDisplay(web::FrameStore& frames, std::function<bool()> running = nullptr);
    ~WebDisplay() override;
    // Waits until every frame presented so far is in the store (tests).
    void Flush();

    void Present(const Surface& screen, const Region& dirty) override;
    void SipChanged(bool up, const CRect& area) override;
    void Post(const web::InputEvent& event) override;
    web::MeterState Read() const override;

    long Frames() const { return m_frames; }

private:
    void Encode();

    web::FrameStore& m_store;
    std::function<bool()> m_running;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::unique_ptr<Surface> m_pending;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_encoder;
    std::atomic<long> m_frames{0};
    std::atomic<bool> m_sipUp{false};
};
