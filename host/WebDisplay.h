#pragma once

#include "host/web/FrameStore.h"
#include "host/web/WebPorts.h"
#include "platform/ui/DisplayBackend.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class Surface;
class UiMessageQueue;

// The web display as the window system sees it: finished frames go to the
// server's frame store as PNG, and the page's stylus, keys and text come
// back as input for the user-interface thread. Frames are encoded by a
// thread of its own from a copy of the screen, so the user-interface thread
// never waits for the encoder; a frame still waiting when a newer one comes
// is dropped, and while no viewer asks for frames the newest one waits
// unencoded. Each frame carries a patch of the rows that changed since the
// frame before; its whole picture is encoded only for a viewer that needs it.
//
// The meter's state for the page is read on the user-interface thread,
// which owns it, at each presented frame and at every tick of the sampling;
// the server's threads only ever read the last such snapshot.
class WebDisplay : public DisplayBackend, public web::InputSink, public web::MeterStatus {
public:
    // Called on the user-interface thread only.
    using Sampler = std::function<web::MeterState()>;
    static constexpr std::chrono::milliseconds kSamplePeriod{250};

    explicit WebDisplay(web::FrameStore& frames);
    ~WebDisplay() override;
    // Waits until every frame presented so far is in the store, wanted or
    // not (tests).
    void Flush();

    // Reads the meter with `sample` from now on: at each frame, and every
    // `period` through `ui`'s idle work, never more than one read waiting.
    void SampleMeter(std::shared_ptr<UiMessageQueue> ui, Sampler sample,
                     std::chrono::milliseconds period = kSamplePeriod);
    // Ends the ticks; reads already queued find nothing to do.
    void StopSampling();

    void Present(const Surface& screen, const Region& dirty) override;
    void SipChanged(bool up, const CRect& area) override;
    bool Post(const web::InputEvent& event) override;
    std::uint64_t Posted() const override { return m_posted; }
    web::MeterState Read() const override;

    long Frames() const { return m_frames; }
    long Samples() const;

private:
    // What the ticks and the server share; kept alive by a queued read.
    struct Snapshot {
        std::mutex lock;
        Sampler sample;
        web::MeterState state;
        long taken = 0;
        std::atomic<bool> queued{false};
        // The newest posted event the interface has handled.
        std::uint64_t handled = 0;
        void Take();  // on the user-interface thread
    };

    void Encode();
    // On the encoder thread: the frame and its patch from the one shown
    // before; nothing when the screen did not change.
    void Publish(const std::shared_ptr<const Surface>& frame);
    void Tick(std::shared_ptr<UiMessageQueue> ui, std::chrono::milliseconds period);

    web::FrameStore& m_store;
    std::shared_ptr<Snapshot> m_snapshot = std::make_shared<Snapshot>();
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::unique_ptr<Surface> m_pending;
    std::shared_ptr<const Surface> m_shown;  // the newest published, for patches
    bool m_busy = false;
    int m_flushing = 0;
    bool m_stop = false;
    bool m_stopTicks = false;
    std::thread m_encoder;
    std::thread m_ticker;
    std::atomic<long> m_frames{0};
    std::atomic<bool> m_sipUp{false};
    std::atomic<std::uint64_t> m_posted{0};
    std::shared_ptr<UiMessageQueue> m_ui;  // under m_lock; null until sampling
};
