// The acquisition loop with the real device code and the jacket stand-in:
// pulling the jacket out while a test records must never add an interval
// that the jacket did not deliver.
#include "meter/AcquisitionLoop.h"

#include "device/CKDXJacket.h"
#include "jacket/Jacket.h"
#include "meter/MeterCore.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/Thread.h"
#include "storage/PersistedSettings.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Polls up to 1000 times with 5 ms between, so it gives up after some five seconds and returns
// false instead of hanging the test.
template <class Pred> bool WaitFor(Pred pred)
{
    for (int i = 0; i < 1000; ++i) {
        if (pred())
            return true;
        Thread::Sleep(5);
    }
    return false;
}

// Sample reads the jacket answered with a whole chunk, from its call trace.
int DeliveredChunks(const std::filesystem::path& trace)
{
    std::istringstream lines(Slurp(trace));
    int n = 0;
    // Both marks must be on the line for it to add one. 8820 bytes are 4410 samples of 16 bits, a
    // whole chunk; a failed or shorter read adds nothing.
    for (std::string line; std::getline(lines, line);)
        n += line.find(" samples ") != std::string::npos && line.find(" ok bytes=8820 ") != std::string::npos;
    return n;
}

TEST(JacketRemoval, DetachingWhileRecordingNeverAddsAnInterval)
{
    Clock::UseRealTime();
    TempDir dir;
    JacketOptions options;
    options.source = "noise:pink:70";
    options.pace = Jacket::Pace::Fast;
    options.tracePath = (dir.path() / "trace.txt").string();
    std::string error;
    std::unique_ptr<Jacket> jacket = Jacket::Create(options, error);
    ASSERT_TRUE(jacket) << error;
    ASSERT_TRUE(jacket->Attach(&error)) << error;

    int records = 0;
    int detaches = 0;
    {
        CKDXJacket device;
        CMeterCore core;
        core.m_running.store(1);
        PersistedSettings settings;
        Thread loop = Thread::Start([&] { return acquisition::Run(device, core, settings); });
        // Adds the intervals waiting in the core to the running total and returns that total, so
        // that callers compare totals and not single takes.
        auto take = [&] {
            IntervalRecord* newest = core.TakeIntervals();
            for (auto* r = newest; r; r = r->next)
                ++records;
            CMeterCore::FreeIntervals(newest);
            return records;
        };
        ASSERT_TRUE(WaitFor([&] { return take() > 0; }));
        for (; detaches < 30; ++detaches) {
            ASSERT_TRUE(jacket->Detach());
            ASSERT_TRUE(WaitFor([&] { return !device.IsPresent(); }));
            ASSERT_TRUE(jacket->Attach(&error)) << error;
            ASSERT_TRUE(WaitFor([&] { return device.IsPresent(); }));
            int before = take();
            // Three new intervals show that the loop records again before the jacket is pulled the
            // next time.
            ASSERT_TRUE(WaitFor([&] { return take() >= before + 3; }));
        }
        core.m_stopRequest.store(1);
        // The loop sets the request back to 0 when it has seen it. Only after the thread has ended
        // can the last take be complete, and only then may the device and core it uses go out of
        // scope.
        ASSERT_TRUE(WaitFor([&] { return core.m_stopRequest.load() == 0; }));
        ASSERT_TRUE(loop.Wait(1000));
        take();
    }
    jacket.reset();
    EXPECT_EQ(records, DeliveredChunks(dir.path() / "trace.txt") - 20) << "after " << detaches << " removals";
}

}  // namespace
