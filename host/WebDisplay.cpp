/*
 * Three threads meet here. The user-interface thread copies each screen into m_pending and renews
 * the meter snapshot, the encoder thread compares the pending copy with the last one published and
 * hands picture and patch to the store, and the ticker asks for further snapshots through the idle
 * queue. The encoder, the ticker and Flush share m_lock and m_wake, so every wait has its own
 * condition and wake-ups go to all. The snapshot has a separate lock, so reading it does not hold
 * up the frames. The store must outlive this object.
 */
#include "host/WebDisplay.h"

#include "host/InputPoster.h"
#include "host/ScreenPatch.h"
#include "platform/gdi/PngFile.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StandardClasses.h"
#include "platform/ui/Styles.h"
#include "platform/ui/UiMessageQueue.h"
#include "platform/ui/WindowManager.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// The focus is in an edit field that takes what is typed. On the
// user-interface thread.
bool FocusTakesTyping()
{
    const CWnd* focus = CWnd::GetFocus();
    return focus && focus->GetClassName() == kEditClass && focus->IsWindowEnabled() &&
        (focus->GetStyle() & ES_READONLY) == 0;
}

}  // namespace

WebDisplay::WebDisplay(web::FrameStore& frames) : m_store(frames), m_encoder([this] { Encode(); })
{
    // The lock is taken although nothing is changed: without it the wake-up could fall between the
    // encoder's test of Wanted and its sleep, and be lost.
    m_store.OnWant([this] {
        std::lock_guard guard(m_lock);
        m_wake.notify_all();
    });
}

WebDisplay::~WebDisplay()
{
    // Unhooked first, so the store no longer calls into an object that is being destroyed.
    m_store.OnWant(nullptr);
    StopSampling();
    {
        std::lock_guard guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_encoder.join();
}

void WebDisplay::SampleMeter(std::shared_ptr<UiMessageQueue> ui, Sampler sample, std::chrono::milliseconds period)
{
    // Ends an earlier ticker, since assigning to a thread that is still joinable would terminate
    // the program.
    StopSampling();
    {
        std::lock_guard guard(m_snapshot->lock);
        m_snapshot->sample = std::move(sample);
    }
    {
        std::lock_guard guard(m_lock);
        m_stopTicks = false;
    }
    {
        std::lock_guard guard(m_lock);
        m_ui = ui;
    }
    m_ticker = std::thread([this, ui = std::move(ui), period] { Tick(ui, period); });
}

void WebDisplay::StopSampling()
{
    {
        std::lock_guard guard(m_lock);
        m_stopTicks = true;
        m_ui.reset();
    }
    m_wake.notify_all();
    // Joined without m_lock, which the ticker needs to see the stop. Only then is the sampler
    // cleared, so a read still queued finds it null and returns.
    if (m_ticker.joinable())
        m_ticker.join();
    std::lock_guard guard(m_snapshot->lock);
    m_snapshot->sample = nullptr;
}

void WebDisplay::Tick(std::shared_ptr<UiMessageQueue> ui, std::chrono::milliseconds period)
{
    std::unique_lock lock(m_lock);
    // The wait ends early only for a stop; wake-ups meant for the encoder do not shorten the
    // period. With 250 ms this makes about four reads a second.
    while (!m_wake.wait_for(lock, period, [this] { return m_stopTicks; })) {
        // A busy interface thread gets one read waiting, not a pile of them.
        if (m_snapshot->queued.exchange(true))
            continue;
        // Posted without our lock: the queue has its own.
        lock.unlock();
        ui->RunWhenIdle([snapshot = m_snapshot] {
            // Cleared before the read, so a tick that comes during a slow read can queue the next
            // one.
            snapshot->queued = false;
            snapshot->Take();
        });
        lock.lock();
    }
}

void WebDisplay::Snapshot::Take()
{
    Sampler read;
    {
        std::lock_guard guard(lock);
        read = sample;
    }
    if (!read)
        return;
    // Read without the lock: a server thread never waits for the meter.
    web::MeterState now = read();
    now.editing = FocusTakesTyping();
    std::lock_guard guard(lock);
    // Taken after the read: a snapshot that reports event 7 as handled was read after event 7 took
    // effect.
    now.inputHandled = handled;
    state = std::move(now);
    ++taken;
}

long WebDisplay::Samples() const
{
    std::lock_guard guard(m_snapshot->lock);
    return m_snapshot->taken;
}

void WebDisplay::Present(const Surface& screen, const Region&)
{
    // Before the frame is handed over, so the page does not get a new picture with a state older
    // than it.
    m_snapshot->Take();
    // Whole frames: the page shows the newest one, and the store does not
    // publish a picture equal to the one before.
    auto copy = std::make_unique<Surface>(screen);
    {
        std::lock_guard guard(m_lock);
        m_pending = std::move(copy);
    }
    m_wake.notify_all();
}

void WebDisplay::Flush()
{
    std::unique_lock lock(m_lock);
    ++m_flushing;
    m_wake.notify_all();
    // An empty m_pending is not enough: the encoder empties it before it publishes, and m_busy
    // covers that time.
    m_wake.wait(lock, [this] { return !m_pending && !m_busy; });
    --m_flushing;
}

void WebDisplay::Encode()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        // A frame nobody waits for stays unencoded until someone asks.
        m_wake.wait(lock, [this] { return m_stop || (m_pending && (m_flushing > 0 || m_store.Wanted())); });
        if (m_stop)
            return;
        // Leaves m_pending null, so a frame presented during the encoding is kept for the next
        // round.
        std::shared_ptr<const Surface> frame = std::move(m_pending);
        m_busy = true;
        // Encoding is slow, and Present needs this lock to leave its frame.
        lock.unlock();
        Publish(frame);
        lock.lock();
        m_busy = false;
        m_wake.notify_all();
    }
}

void WebDisplay::Publish(const std::shared_ptr<const Surface>& frame)
{
    std::shared_ptr<web::FramePatch> patch;
    // Without a frame of the same size before it there is nothing to compare, and the patch stays
    // null. m_shown needs no lock, as only the encoder thread uses it.
    if (m_shown && m_shown->Width() == frame->Width() && m_shown->Height() == frame->Height()) {
        std::optional<ScreenPatch> diff = ScreenPatch::Between(*m_shown, *frame);
        if (!diff)
            return;  // the same screen again
        patch = std::make_shared<web::FramePatch>();
        if (std::string png = diff->EncodePng(*frame); !png.empty())
            patch->png = std::make_shared<const std::string>(std::move(png));
        patch->x = diff->x;
        patch->width = diff->width;
        patch->bands = diff->BandsText();
    }
    // The whole screen only for a viewer that has not seen the one before.
    auto picture = std::make_shared<web::FramePicture>([frame] {
        std::vector<std::uint8_t> png;
        return PngFile::EncodeFast(*frame, png, nullptr) ? std::string(png.begin(), png.end()) : std::string();
    });
    m_store.Publish(std::move(picture), std::move(patch));
    m_shown = frame;
    ++m_frames;
}

// Atomic because server threads read it in Read.
void WebDisplay::SipChanged(bool up, const CRect&) { m_sipUp = up; }

bool WebDisplay::Post(const web::InputEvent& event)
{
    using K = InputEvent::Kind;
    bool taken = false;
    switch (event.kind) {
    case web::InputEvent::Kind::Down:
    case web::InputEvent::Kind::DoubleTap:  // the window system tells double taps by their timing
        taken = inputposter::Stylus(K::StylusDown, event.x, event.y);
        break;
    case web::InputEvent::Kind::Up:
        taken = inputposter::Stylus(K::StylusUp, event.x, event.y);
        break;
    case web::InputEvent::Kind::Move:
        taken = inputposter::Stylus(K::StylusMove, event.x, event.y);
        break;
    case web::InputEvent::Kind::Key:
        taken = inputposter::Key(unsigned(event.vk), event.ctrl, event.shift);
        break;
    case web::InputEvent::Kind::Text:
        taken = inputposter::Text(event.text);
        break;
    }
    if (!taken)
        return false;
    // Only input that was taken gets a number, so refused events leave no gap for the page to wait
    // on.
    const std::uint64_t number = ++m_posted;
    std::shared_ptr<UiMessageQueue> ui;
    {
        std::lock_guard guard(m_lock);
        ui = m_ui;
    }
    // Idle only once the input before it is handled.
    if (ui)
        ui->RunWhenIdle([snapshot = m_snapshot, number] {
            // The maximum keeps the mark from going back: if 5 is noted after 6, it stays at 6.
            std::lock_guard guard(snapshot->lock);
            snapshot->handled = std::max(snapshot->handled, number);
        });
    return true;
}

web::MeterState WebDisplay::Read() const
{
    web::MeterState s;
    {
        std::lock_guard guard(m_snapshot->lock);
        s = m_snapshot->state;
    }
    // The panel's state is current, not from the snapshot, which may be up to a sampling period
    // old.
    s.panelUp = m_sipUp;
    return s;
}
