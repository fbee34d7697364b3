/*
 * Checks the shared clock while it runs at changed rates, while it is frozen and moved by hand,
 * and while it drives sleeps and time-outs. The tests change the clock for the whole process, and
 * the fixture puts real time back after each one.
 */
#include "platform/kernel/Clock.h"
#include "platform/kernel/Event.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override { Clock::UseRealTime(); }
};

TEST_F(ClockTest, NeverGoesBackAcrossRateChanges)
{
    std::int64_t last = Clock::NowUs();
    for (double rate : {1.0, 50.0, 0.0, 3.0, 1.0}) {
        Clock::SetRate(rate);
        std::int64_t now = Clock::NowUs();
        EXPECT_GE(now, last) << "rate " << rate;
        last = now;
    }
}

TEST_F(ClockTest, FrozenClockMovesOnlyByAdvance)
{
    Clock::Freeze();
    std::int64_t t0 = Clock::NowUs();
    // Gives real time a chance to pass; none of it may show in the frozen clock.
    Thread::Sleep(0);
    EXPECT_EQ(Clock::NowUs(), t0);
    Clock::Advance(1500);
    EXPECT_EQ(Clock::NowUs(), t0 + 1500);
    EXPECT_EQ(Clock::NowMs(), (t0 + 1500) / 1000);
}

TEST_F(ClockTest, AdvanceWakesASleeperExactlyAtItsDeadline)
{
    Clock::Freeze();
    std::int64_t start = Clock::NowUs();
    std::atomic<bool> woke{false};
    std::atomic<std::int64_t> wokeAt{0};
    Thread sleeper = Thread::Start([&] {
        // The deadline counts from a start read before the thread exists, so a sleeper that begins
        // late still aims at the same instant: 60 000 + 40 000 µs lands exactly on it.
        Wait::SleepUntil(start + 100'000);
        wokeAt = Clock::NowUs();
        woke = true;
        return 0u;
    });
    // Not enough: the sleeper must still be asleep however long we look.
    Clock::Advance(60'000);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(woke) << "a frozen clock must not reach the deadline on its own";
    Clock::Advance(40'000);
    ASSERT_TRUE(sleeper.Wait(Wait::kInfinite));
    EXPECT_TRUE(woke);
    EXPECT_EQ(wokeAt.load(), start + 100'000);
}

TEST_F(ClockTest, WaitTimeOutsFollowAFasterClock)
{
    // A 10-minute time-out on a clock running 100 000 times fast ends soon.
    Clock::SetRate(100000.0);
    Event never = Event::Create();
    std::int64_t start = Clock::NowUs();
    EXPECT_EQ(Wait::ForAny({&never}, 600'000), Wait::kTimeout);
    // The wait takes milliseconds and the clock gives microseconds: 600 000 ms is 600 000 000 µs,
    // about 6 ms of real time at this rate.
    EXPECT_GE(Clock::NowUs() - start, 600'000'000);
}

}  // namespace
