#include "host/WebDisplay.h"

#include "platform/gdi/PngFile.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowManager.h"

#include <string>
#include <vector>

namespace {

void Send(InputEvent::Kind kind, int x, int y, unsigned code = 0)
{
    InputEvent e;
    e.kind = kind;
    e.pt = {x, y};
    e.code = code;
    WindowManager::Get().PostInput(e);
}

// UTF-8 to code points; a broken sequence gives U+FFFD.
std::vector<unsigned> CodePoints(const std::string& s)
{
    std::vector<unsigned> out;
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + std::size_t(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        unsigned cp = extra == 0 ? c : c & (0x3Fu >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(s[i + std::size_t(k)]);
            ok &= (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        i += ok ? std::size_t(extra) + 1 : 1;
    }
    return out;
}

}  // namespace

WebDisplay::WebDisplay(web::FrameStore& frames, std::function<bool()> running)
    : m_store(frames), m_running(std::move(running)), m_encoder([this] { Encode(); }) {}

WebDisplay::~WebDisplay()
{
    {
        std::lock_guard guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_encoder.join();
}

void WebDisplay::Present(const Surface& screen, const Region&)
{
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
    m_wake.wait(lock, [this] { return !m_pending && !m_busy; });
}

void WebDisplay::Encode()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_pending; });
        if (m_stop) return;
        std::unique_ptr<Surface> frame = std::move(m_pending);
        m_busy = true;
        lock.unlock();
        std::vector<std::uint8_t> png;
        std::string error;
        if (PngFile::Encode(*frame, png, &error)) {
            m_store.Publish(std::string(png.begin(), png.end()));
            ++m_frames;
        }
        lock.lock();
        m_busy = false;
        m_wake.notify_all();
    }
}

void WebDisplay::SipChanged(bool up, const CRect&) { m_sipUp = up; }

void WebDisplay::Post(const web::InputEvent& event)
{
    using K = InputEvent::Kind;
    switch (event.kind) {
    case web::InputEvent::Kind::Down:
    case web::InputEvent::Kind::DoubleTap:  // the window system tells double taps by their timing
        Send(K::StylusDown, event.x, event.y);
        break;
    case web::InputEvent::Kind::Up: Send(K::StylusUp, event.x, event.y); break;
    case web::InputEvent::Kind::Move: Send(K::StylusMove, event.x, event.y); break;
    case web::InputEvent::Kind::Key:
        if (event.ctrl) Send(K::KeyDown, 0, 0, VK_CONTROL);
        if (event.shift) Send(K::KeyDown, 0, 0, VK_SHIFT);
        Send(K::KeyDown, 0, 0, unsigned(event.vk));
        Send(K::KeyUp, 0, 0, unsigned(event.vk));
        if (event.shift) Send(K::KeyUp, 0, 0, VK_SHIFT);
        if (event.ctrl) Send(K::KeyUp, 0, 0, VK_CONTROL);
        break;
    case web::InputEvent::Kind::Text:
        for (unsigned cp : CodePoints(event.text)) Send(K::Char, 0, 0, cp);
        break;
    }
}

web::MeterState WebDisplay::Read() const
{
    web::MeterState s;
    s.panelUp = m_sipUp;
    s.running = m_running && m_running();
    return s;
}
