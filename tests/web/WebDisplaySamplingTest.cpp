#include "tests/support/UiTest.h"

#include "host/WebDisplay.h"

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

}  // namespace
