/*
 * Runs a simulated meter on a thread of its own. Calls from other threads either queue a job or
 * read and change fields under m_mutex; the thread takes one job at a time, runs it, then draws
 * the whole screen from a copy of the state and publishes it as a PNG. Input travels through Post,
 * the queue and Handle, while jacket calls take effect at once on the caller's thread and queue an
 * empty job just to get a redraw. With a tick interval set, a wait that runs out also redraws.
 */
#include "tests/e2e/demo/DemoMeter.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/PngFile.h"
#include "platform/gdi/ScreenMetrics.h"
#include "platform/gdi/Surface.h"

#include <chrono>
#include <memory>

namespace {

constexpr int kBar = 52;
// These boxes serve both Draw, which paints them, and Handle, which tests taps against them, so
// picture and touch area move together.
constexpr CRect kEditBox{40, 420, 440, 470};
// Start / stop a test, raise the over flag, Exit.
constexpr CRect kRunBox{40, 490, 160, 570};
constexpr CRect kOverBox{180, 490, 300, 570};
constexpr CRect kExitBox{320, 490, 440, 570};
constexpr COLORREF kBlue = RGB(0, 51, 153);

// The right and bottom edges lie outside, as with Windows rectangles: x = 40 is in kRunBox, x =
// 160 is not.
bool Inside(const CRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

DemoMeter::DemoMeter(web::FrameStore& frames, std::FILE* log, int tickMs, std::function<void()> exit)
    : m_frames(frames), m_log(log), m_tickMs(tickMs), m_exit(std::move(exit))
{
    // Started in the body, when the members that Run uses are already initialised.
    m_thread = std::thread([this] { Run(); });
    // The empty job makes the thread draw once, so a first frame appears without input even when
    // tickMs is 0.
    Queue([] {});
}

// Jobs still queued are dropped, because Run tests m_quit before it looks at the queue. The join
// has to come before the members are destroyed, since the thread uses them until it returns.
DemoMeter::~DemoMeter()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void DemoMeter::Queue(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
}

void DemoMeter::Run()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            // Tested with the mutex held, so a job queued before the wait begins is not missed and
            // a spurious wake-up goes back to waiting.
            auto ready = [&] { return m_quit || !m_jobs.empty(); };
            if (m_tickMs > 0)
                m_wake.wait_for(lock, std::chrono::milliseconds(m_tickMs), ready);
            else
                m_wake.wait(lock, ready);
            if (m_quit)
                return;
            if (!m_jobs.empty()) {
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            } else {
                // Reached when the timed wait runs out with no job, so input does not advance the
                // tick; with m_tickMs at 0 it stays 0.
                ++m_ticks;
            }
        }
        // Runs after the lock is released, since Handle and Draw take m_mutex themselves and the
        // mutex is not recursive.
        if (job)
            job();
        Draw();
    }
}

void DemoMeter::Log(const std::string& line)
{
    std::lock_guard lock(m_mutex);
    std::fprintf(m_log, "%s\n", line.c_str());
    std::fflush(m_log);
}

void DemoMeter::Post(const web::InputEvent& e)
{
    // The event is captured by value because the job runs later, on the other thread.
    Queue([this, e] { Handle(e); });
}

void DemoMeter::Handle(const web::InputEvent& e)
{
    using Kind = web::InputEvent::Kind;
    // Indexed by the enum value, so the order here must match that of Kind.
    static constexpr const char* kNames[] = {"down", "up", "dbl", "move", "key", "text"};
    const char* name = kNames[static_cast<int>(e.kind)];
    std::string line;
    // Held to the end of the method, which is why the line is written directly below instead of
    // through Log, which would lock again.
    std::lock_guard lock(m_mutex);
    switch (e.kind) {
    case Kind::Key:
        line =
            "input key " + std::to_string(e.vk) + " ctrl=" + (e.ctrl ? "1" : "0") + " shift=" + (e.shift ? "1" : "0");
        m_lastKey = std::to_string(e.vk) + (e.ctrl ? " with Ctrl" : "");
        // Key 8 is Backspace; on an empty text it does nothing but is still logged.
        if (e.vk == 8 && !m_text.empty())
            m_text.pop_back();
        break;
    case Kind::Text:
        line = "input text " + e.text;
        m_text += e.text;
        // Keeps the last 30 bytes: with 28 held and 5 added, the first 3 go.
        if (m_text.size() > 30)
            m_text.erase(0, m_text.size() - 30);
        break;
    default:
        line = std::string("input ") + name + " " + std::to_string(e.x) + " " + std::to_string(e.y);
        m_x = e.x;
        m_y = e.y;
        m_lastStylus = std::string(name) + " " + std::to_string(e.x) + "," + std::to_string(e.y);
        if ((e.kind == Kind::Down || e.kind == Kind::DoubleTap) && Inside(kEditBox, e.x, e.y))
            m_panelUp = !m_panelUp;
        if (e.kind == Kind::Up && Inside(kRunBox, e.x, e.y)) {
            // A new test after a stopped one, as Reset would number it.
            if (!m_running && m_ran)
                ++m_test;
            // The first tap starts test 1, the second stops it, and the third makes it test 2 and
            // starts that.
            m_running = !m_running;
            m_ran = true;
        }
        if (e.kind == Kind::Up && Inside(kOverBox, e.x, e.y))
            m_over = true;
        // The callback runs on the meter's thread with m_mutex held, so it must not call back into
        // the meter.
        if (e.kind == Kind::Up && Inside(kExitBox, e.x, e.y) && m_exit)
            m_exit();
        break;
    }
    std::fprintf(m_log, "%s\n", line.c_str());
    std::fflush(m_log);
}

web::JacketState DemoMeter::State() const
{
    std::lock_guard lock(m_mutex);
    return m_jacket;
}

web::MeterState DemoMeter::Read() const
{
    std::lock_guard lock(m_mutex);
    web::MeterState s;
    s.running = m_running;
    s.panelUp = m_panelUp;
    s.measured = true;
    // A level that moves with the clock, so that the page shows it moving.
    s.level = 55.0f + float(m_ticks % 20) * 0.55f;
    s.overSeen = m_over;
    s.testNumber = m_test;
    s.dataFile = "\\Program Files\\TVK-7\\tempdata.tvk";
    return s;
}

// Tests and changes the attached state under one lock, so two callers cannot both attach. A
// refused action fills error and is neither logged nor redrawn. The lock ends before Log and
// Queue, which each take it again.
bool DemoMeter::JacketAction(const char* what, bool needsAttached, bool attachedAfter, std::string& error)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_jacket.attached != needsAttached) {
            error = needsAttached ? "the jacket is not attached" : "the jacket is already attached";
            return false;
        }
        m_jacket.attached = attachedAfter;
        if (std::string(what) == "codec-loss")
            ++m_codecLosses;
    }
    Log(std::string("jacket ") + what);
    Queue([] {});
    return true;
}

bool DemoMeter::Attach(std::string& error) { return JacketAction("attach", false, true, error); }
bool DemoMeter::Detach(std::string& error) { return JacketAction("detach", true, false, error); }
// The jacket must be attached and stays so; what changes is the loss count.
bool DemoMeter::LoseCodec(std::string& error) { return JacketAction("codec-loss", true, true, error); }

bool DemoMeter::SetSource(const std::string& form, std::string& error)
{
    // Refuses a form with an empty part, such as "a::b" or "scene:", and leaves the old source in
    // place; "scene:street" passes.
    if (form.find("::") != std::string::npos || form.back() == ':') {
        error = "incomplete source form " + form;
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_jacket.source = form;
    }
    Log("jacket source " + form);
    Queue([] {});
    return true;
}

void DemoMeter::Draw()
{
    web::JacketState jacket;
    bool panelUp, running, over;
    int codecLosses, x, y, test;
    long ticks;
    std::string stylus, key, text;
    {
        // Copies the state so that drawing and PNG encoding run without the mutex and do not hold
        // up the other callers.
        std::lock_guard lock(m_mutex);
        jacket = m_jacket;
        panelUp = m_panelUp;
        running = m_running;
        over = m_over;
        test = m_test;
        codecLosses = m_codecLosses;
        x = m_x;
        y = m_y;
        ticks = m_ticks;
        stylus = m_lastStylus;
        key = m_lastKey;
        text = m_text;
    }

    auto surface = std::make_shared<Surface>(screen::kWidth, screen::kHeight, 0xFFFFFF);
    CDC dc;
    dc.AttachSurface(surface, {0, 0}, Region(surface->Bounds()));
    CFont big, small;
    big.CreatePointFont(90, "Tahoma");
    small.CreatePointFont(70, "Tahoma");
    dc.SetBkMode(TRANSPARENT);

    CPen grid(PS_SOLID, 1, RGB(215, 220, 230));
    dc.SelectObject(&grid);
    for (int gx = 40; gx < screen::kWidth; gx += 40) {
        dc.MoveTo(gx, kBar);
        dc.LineTo(gx, screen::kHeight - kBar);
    }
    for (int gy = kBar + 40; gy < screen::kHeight - kBar; gy += 40) {
        dc.MoveTo(0, gy);
        dc.LineTo(screen::kWidth, gy);
    }

    dc.FillSolidRect(CRect(0, 0, screen::kWidth, kBar), kBlue);
    dc.FillSolidRect(CRect(0, screen::kHeight - kBar, screen::kWidth, screen::kHeight), kBlue);
    dc.SelectObject(&big);
    dc.SetTextColor(RGB(255, 255, 255));
    dc.DrawText("TVK-7 web demo", CRect(12, 0, 330, kBar), DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    dc.DrawText("tick " + std::to_string(ticks), CRect(300, 0, 468, kBar), DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    dc.DrawText("Menu", CRect(12, screen::kHeight - kBar, 200, screen::kHeight), DT_LEFT | DT_VCENTER | DT_SINGLELINE);

    dc.SetTextColor(RGB(0, 0, 0));
    const std::string lines[] = {
        "Stylus: " + stylus,
        "Key: " + key,
        "Text: " + text,
        std::string("Jacket: ") + (jacket.attached ? "attached" : "detached"),
        "Source: " + jacket.source,
        "Codec losses: " + std::to_string(codecLosses),
    };
    // Six rows, 44 apart, start at 64; the last ends at 324, above the edit box at 420.
    int ty = kBar + 12;
    for (const std::string& line : lines) {
        dc.DrawText(line, CRect(16, ty, 464, ty + 40), DT_LEFT | DT_SINGLELINE);
        ty += 44;
    }

    CBrush frame(RGB(0, 0, 0));
    dc.FillSolidRect(kEditBox, RGB(255, 255, 224));
    dc.FrameRect(kEditBox, &frame);
    dc.SelectObject(&small);
    dc.DrawText("Tap here for the input panel", kEditBox, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const std::pair<CRect, std::string> boxes[] = {
        {kRunBox, std::string(running ? "Stop" : "Start") + " test " + std::to_string(test)},
        {kOverBox, over ? "Over seen" : "Over"},
        {kExitBox, "Exit"},
    };
    for (const auto& [box, label] : boxes) {
        dc.FillSolidRect(box, RGB(224, 232, 255));
        dc.FrameRect(box, &frame);
        dc.DrawText(label, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }

    // Painted after the boxes, so it covers whatever it overlaps; Handle still tests taps against
    // the boxes while it is up.
    if (panelUp) {
        CRect panel(0, screen::kHeight - kBar - 160, screen::kWidth, screen::kHeight - kBar);
        dc.FillSolidRect(panel, RGB(200, 200, 200));
        dc.DrawText("Input panel", panel, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // The position is -1 until the first stylus event, and no cross is drawn before that.
    if (x >= 0) {
        CPen red(PS_SOLID, 3, RGB(220, 0, 0));
        dc.SelectObject(&red);
        dc.MoveTo(x - 14, y);
        // LineTo leaves out its end point, so + 15 gives this arm the same 14 pixels as the other.
        dc.LineTo(x + 15, y);
        dc.MoveTo(x, y - 14);
        dc.LineTo(x, y + 15);
        // The red pen is destroyed at the end of this block, so another has to be selected first.
        dc.SelectObject(&grid);
    }

    std::vector<std::uint8_t> png;
    std::string error;
    // A frame that fails to encode is not published. The string is built from a range, so zero
    // bytes in the PNG survive.
    if (PngFile::Encode(*surface, png, &error))
        m_frames.Publish(std::string(png.begin(), png.end()));
}
