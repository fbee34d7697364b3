#include "tests/support/UiTest.h"

#include "host/WebDisplay.h"
#include "platform/ui/CButton.h"
#include "platform/ui/CEdit.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/WindowClass.h"

#include <atomic>
#include <thread>

namespace {

using WebDisplaySampling = UiTest;

// The meter's state is read on the user-interface thread and only there;
// the server's threads read the snapshot, however busy that thread is.
TEST_F(WebDisplaySampling, TheMeterIsReadOnTheInterfaceThreadOnly)
{
    web::FrameStore frames;
    WebDisplay display(frames);
    const std::thread::id ui = std::this_thread::get_id();
    std::atomic<int> level{60};
    std::atomic<bool> elsewhere{false};
    display.SampleMeter(
        m_queue,
        [&] {
            if (std::this_thread::get_id() != ui)
                elsewhere = true;
            web::MeterState s;
            s.measured = true;
            s.running = true;
            s.level = float(level.load());
            s.testNumber = 7;
            s.dataFile = "\\Program Files\\TVK-7\\tempdata.tvk";
            return s;
        },
        std::chrono::milliseconds(5));
    EXPECT_FALSE(display.Read().measured);  // nothing read yet
    for (int i = 0; i < 400 && display.Samples() < 3; ++i)
        PumpFor(5);
    ASSERT_GE(display.Samples(), 3);
    web::MeterState s = display.Read();
    EXPECT_TRUE(s.measured);
    EXPECT_TRUE(s.running);
    EXPECT_EQ(s.level, 60.0f);
    EXPECT_EQ(s.testNumber, 7);
    EXPECT_EQ(s.dataFile, "\\Program Files\\TVK-7\\tempdata.tvk");

    // While the interface thread is away, reads still answer at once, with
    // the last snapshot, and at most one read waits for the thread.
    level = 70;
    long before = display.Samples();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(display.Read().level, 60.0f);
    EXPECT_EQ(display.Samples(), before);
    PumpPending();
    EXPECT_EQ(display.Samples(), before + 1);
    EXPECT_EQ(display.Read().level, 70.0f);

    display.StopSampling();
    long stopped = display.Samples();
    PumpFor(30);
    EXPECT_EQ(display.Samples(), stopped);
    EXPECT_FALSE(elsewhere);
}

// The soft input panel is told by the window system, not by the sampler.
TEST_F(WebDisplaySampling, ThePanelStateSurvivesTheReadings)
{
    web::FrameStore frames;
    WebDisplay display(frames);
    display.SipChanged(true, {});
    display.SampleMeter(
        m_queue,
        [] {
            web::MeterState s;
            s.measured = true;
            return s;
        },
        std::chrono::milliseconds(5));
    for (int i = 0; i < 400 && display.Samples() < 1; ++i)
        PumpFor(5);
    EXPECT_TRUE(display.Read().measured);
    EXPECT_TRUE(display.Read().panelUp);
    display.SipChanged(false, {});
    EXPECT_FALSE(display.Read().panelUp);
}

// The page offers the browser's keyboard while an edit field that takes
// typing has the focus, and only then.
TEST_F(WebDisplaySampling, TellsWhetherTheFocusIsInAnEditFieldThatTakesTyping)
{
    web::FrameStore frames;
    WebDisplay display(frames);
    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0, nullptr, GetSysColorBrush(COLOR_WINDOW)).c_str(), "", WS_POPUP | WS_VISIBLE,
                  {0, 0, 480, 640}, nullptr, 0);
    CEdit typing, fixed, disabled;
    typing.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, {10, 10, 300, 50}, &host, 1);
    fixed.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY, {10, 60, 300, 100}, &host, 2);
    disabled.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, {10, 110, 300, 150}, &host, 3);
    CButton button;
    button.Create("OK", WS_CHILD | WS_VISIBLE, {10, 160, 100, 200}, &host, 4);
    display.SampleMeter(
        m_queue, [] { return web::MeterState{}; }, std::chrono::milliseconds(5));
    const auto editingWith = [&](CWnd& focus) {
        focus.SetFocus();
        const long before = display.Samples();
        for (int i = 0; i < 400 && display.Samples() <= before; ++i)
            PumpFor(5);
        return display.Read().editing;
    };
    EXPECT_TRUE(editingWith(typing));
    EXPECT_FALSE(editingWith(fixed));
    EXPECT_FALSE(editingWith(button));
    EXPECT_TRUE(editingWith(typing));
    disabled.SetFocus();
    disabled.EnableWindow(FALSE);
    EXPECT_FALSE(editingWith(disabled));
    display.StopSampling();
}

// A reading tells how many of the posted events the interface had handled
// before it: the page's keys wait for one that has seen all they sent.
TEST_F(WebDisplaySampling, AReadingCountsThePostedEventsHandledBeforeIt)
{
    web::FrameStore frames;
    WebDisplay display(frames);
    display.SampleMeter(
        m_queue, [] { return web::MeterState{}; }, std::chrono::milliseconds(5));
    web::InputEvent key;
    key.kind = web::InputEvent::Kind::Key;
    key.vk = 38;
    display.Post(key);
    display.Post(key);
    EXPECT_EQ(display.Posted(), 2u);
    EXPECT_EQ(display.Read().inputHandled, 0u);  // nothing handled yet
    for (int i = 0; i < 400 && display.Read().inputHandled < 2; ++i)
        PumpFor(5);
    EXPECT_EQ(display.Read().inputHandled, 2u);
    display.StopSampling();
}

}  // namespace
