/*
 * Drives acquisition::Run on a thread of its own with a scripted device and checks the set-up, the
 * interval records, the over and under flags and the stop handshake. FakeJacket makes the samples
 * and counts the reads; LoopRun starts the loop and stops it through the core's m_stopRequest. A
 * typical test waits on the read count, stops the loop and then looks at the core. Declare the
 * LoopRun after the core, settings and jacket, so that its destructor ends the thread while the
 * objects it refers to still live.
 */
#include "app/AcquisitionLoop.h"

#include "app/MeterCore.h"
#include "app/files/PersistedSettings.h"
#include "device/CJacketDevice.h"
#include "platform/kernel/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

namespace {

// A jacket that hands out chunks made by a function of the chunk's number
// and counts what the loop asks of it.
class FakeJacket : public CJacketDevice {
public:
    using ChunkMaker = std::function<void(int chunk, std::int16_t* samples)>;

    explicit FakeJacket(ChunkMaker maker) : m_maker(std::move(maker)) {}

    bool Start() override { return ++starts, true; }
    void Stop() override {}
    bool IsPresent() override { return present.load(); }
    void SetGains(std::int32_t a, std::int32_t b) override { gainA = a, gainB = b; }
    void SetInput(std::int32_t type, std::uint8_t enable) override { inputType = type, inputEnable = enable; }
    void SetCaptureFormat(std::uint8_t stereo, std::uint8_t a, std::uint8_t b, std::int32_t frames) override
    {
        captureStereo = stereo, captureEnableA = a, captureEnableB = b, captureFrames = frames;
    }
    std::int32_t GetSampleRate() override { return 44100; }
    // Numbers the chunks from 0 and counts a read before it can block, so reads > limit tells a
    // test that the loop has come back for more after limit chunks. 8820 bytes are 4410 samples,
    // or 100 ms.
    void Read(std::int16_t* bufA, std::int16_t*, std::int32_t bytes) override
    {
        ASSERT_EQ(bytes, 8820);
        int chunk = reads.fetch_add(1);
        // Past the script the read holds the loop until the test opens it.
        while (limit >= 0 && chunk >= limit && !open.load())
            Thread::Sleep(1);
        // A read let go past the script leaves the buffer as it was.
        if (limit < 0 || chunk < limit)
            m_maker(chunk, bufA);
    }
    std::uint16_t ReadStatus() override { return 0; }
    bool ReadDeviceString(std::string&) override { return false; }
    bool ReadDeviceInfo(DeviceInfo&) override { return false; }

    std::atomic<bool> present{true};
    std::atomic<int> reads{0};
    std::atomic<int> starts{0};
    std::atomic<bool> open{false};
    // Negative means a script without end. It is not atomic, so set it before the LoopRun starts;
    // present and open may change while the loop runs.
    int limit = -1;

private:
    ChunkMaker m_maker;
};

// Runs the loop on its own thread until the test ends it.
class LoopRun {
public:
    LoopRun(CJacketDevice& device, CMeterCore& core, const PersistedSettings& settings)
        : m_core(core),
          m_thread(Thread::Start([&device, &core, &settings] { return acquisition::Run(device, core, settings); }))
    {
    }
    // The interface's side of the handshake: 1, then wait for the 0.
    bool Stop(FakeJacket* held = nullptr)
    {
        // The destructor calls Stop again, and that call must not post a second request.
        if (m_stopped)
            return true;
        m_stopped = true;
        // Posted before the held read is opened, so that the loop can find the request when the
        // read returns. A jacket with a limit has to be passed in, as a loop held in Read cannot
        // answer.
        m_core.m_stopRequest.store(1);
        if (held)
            held->open = true;
        for (int i = 0; i < 100 && m_core.m_stopRequest.load() != 0; ++i)
            Thread::Sleep(10);
        return m_core.m_stopRequest.load() == 0 && m_thread.Wait(1000) && m_thread.ExitCode() == 0;
    }
    ~LoopRun() { Stop(); }

private:
    CMeterCore& m_core;
    Thread m_thread;
    bool m_stopped = false;
};

// Polls for about 5 s, 500 waits of 10 ms, then gives up with false.
template <class Pred> bool WaitFor(Pred pred)
{
    for (int i = 0; i < 500; ++i) {
        if (pred())
            return true;
        Thread::Sleep(10);
    }
    return false;
}

int ListLength(CMeterCore& core)
{
    // The loop's thread adds records meanwhile, so the links are followed only under the lock.
    CriticalSection::Lock lock(core.m_listLock);
    int n = 0;
    for (auto* r = core.m_intervalList; r; r = r->next)
        ++n;
    return n;
}

// A sawtooth from -1000 to 980 that repeats every 100 samples. The position counts on over the
// chunks because 4410 is not a multiple of 100: starting each chunk at 0 would put a jump at every
// join.
void Tone(int chunk, std::int16_t* s)
{
    for (int i = 0; i < 4410; ++i)
        s[i] = static_cast<std::int16_t>((chunk * 4410 + i) % 100 * 20 - 1000);
}

TEST(AcquisitionLoop, SetsTheJacketUpOnceAndMonitorsWithoutRecords)
{
    CMeterCore core;
    PersistedSettings settings;
    settings.m_input = 6;
    settings.m_calibration[6] = 40.0;
    FakeJacket jacket(Tone);
    LoopRun run(jacket, core, settings);
    // Well past the 20 chunks after which a run would have begun to give records.
    ASSERT_TRUE(WaitFor([&] { return jacket.reads.load() > 30; }));
    EXPECT_EQ(jacket.starts.load(), 1);
    EXPECT_EQ(jacket.InputType(), 3);
    EXPECT_EQ(jacket.InputEnable(), 1);
    EXPECT_EQ(jacket.GainA(), 0);
    EXPECT_EQ(jacket.CaptureFrames(), 4410);
    EXPECT_EQ(jacket.CaptureEnableA(), 1);
    EXPECT_EQ(core.m_monitorAnalyzer.Calibration(), 40.0f);
    EXPECT_EQ(core.m_runAnalyzer.Calibration(), 40.0f);
    EXPECT_GT(core.m_currentLevel.load(), 50.0f);
    EXPECT_EQ(ListLength(core), 0);
    EXPECT_TRUE(run.Stop());
}

TEST(AcquisitionLoop, TheFirstRecordComesFromTheTwentyFirstChunk)
{
    // Chunks 0 to 19 give no record and chunk 20 gives the first, so the expected lengths are 0
    // and 1.
    for (int limit : {20, 21}) {
        CMeterCore core;
        core.m_running.store(1);
        PersistedSettings settings;
        FakeJacket jacket(Tone);
        jacket.limit = limit;
        LoopRun run(jacket, core, settings);
        ASSERT_TRUE(WaitFor([&] { return jacket.reads.load() > limit; }));  // held in the next read
        EXPECT_EQ(ListLength(core), limit - 20) << limit;
        EXPECT_TRUE(run.Stop(&jacket));
    }
}

TEST(AcquisitionLoop, RecordsAreLinkedNewestFirst)
{
    CMeterCore core;
    core.m_running.store(1);
    PersistedSettings settings;
    FakeJacket jacket(Tone);
    // The first 20 chunks give no records, so 120 chunks make 100.
    jacket.limit = 20 + 100;
    LoopRun run(jacket, core, settings);
    ASSERT_TRUE(WaitFor([&] { return jacket.reads.load() > jacket.limit; }));
    // Stopped first, so that the list and the histogram total no longer change while they are
    // compared.
    ASSERT_TRUE(run.Stop(&jacket));
    IntervalRecord* newest = core.TakeIntervals();
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->prev, nullptr);
    int n = 1;
    for (auto* r = newest; r->next; r = r->next, ++n)
        EXPECT_EQ(r->next->prev, r);
    EXPECT_GE(n, 100);
    EXPECT_LE(n, 101);  // the read that answered the stop may add one
    EXPECT_EQ(core.m_histogram.Total(), n);
    CMeterCore::FreeIntervals(newest);
}

TEST(AcquisitionLoop, OverAndUnderFollowTheChunksLargestMagnitude)
{
    struct Case {
        std::int16_t largest;
        std::uint8_t over, under;
    };
    // The limits are magnitudes of 31000 and 10: over needs more than 31000, while under includes
    // 10 itself. The magnitude of -32768 does not fit in 16 bits, hence its own case.
    const Case cases[] = {{31000, 0, 0}, {31001, 1, 0}, {-32768, 1, 0}, {10, 0, 1}, {11, 0, 0}, {0, 0, 1}, {-10, 0, 1}};
    for (const auto& c : cases) {
        CMeterCore core;
        core.m_running.store(1);
        PersistedSettings settings;
        FakeJacket jacket([&](int, std::int16_t* s) {
            // With the rest of the chunk at zero, the one sample alone decides the flags.
            std::memset(s, 0, 8820);
            s[1234] = c.largest;
        });
        jacket.limit = 21;
        LoopRun run(jacket, core, settings);
        ASSERT_TRUE(WaitFor([&] { return jacket.reads.load() > jacket.limit; }));
        ASSERT_TRUE(run.Stop(&jacket));
        IntervalRecord* newest = core.TakeIntervals();
        ASSERT_NE(newest, nullptr);
        for (auto* r = newest; r; r = r->next) {
            EXPECT_EQ(r->over, c.over) << c.largest;
            EXPECT_EQ(r->under, c.under) << c.largest;
        }
        CMeterCore::FreeIntervals(newest);
    }
}

TEST(AcquisitionLoop, StopHandshakeCompletesWithTheJacketAbsent)
{
    CMeterCore core;
    PersistedSettings settings;
    FakeJacket jacket(Tone);
    jacket.present = false;
    LoopRun run(jacket, core, settings);
    Thread::Sleep(150);
    EXPECT_TRUE(run.Stop());
    EXPECT_EQ(jacket.reads.load(), 0);

    // Absent again after the set-up: the loop waits, and still stops.
    CMeterCore later;
    FakeJacket removed(Tone);
    LoopRun second(removed, later, settings);
    ASSERT_TRUE(WaitFor([&] { return removed.reads.load() > 25; }));
    removed.present = false;
    // Lets a read already under way finish before the count is taken; the second wait then shows
    // that the count stands still.
    Thread::Sleep(150);
    int reads = removed.reads.load();
    Thread::Sleep(150);
    EXPECT_EQ(removed.reads.load(), reads);
    EXPECT_TRUE(second.Stop());
}

TEST(AcquisitionLoop, ResetFromTheInterfaceNeverYieldsAHalfResetRecord)
{
    CMeterCore core;
    core.m_running.store(1);
    PersistedSettings settings;
    FakeJacket jacket(Tone);
    LoopRun run(jacket, core, settings);
    // Resets and calibrations land between and during chunks.
    for (int i = 0; i < 5000 && ListLength(core) < 50; ++i) {
        core.ResetRun();
        core.SetCalibration(30.0f + static_cast<float>(i % 3));
        Thread::Sleep(1);
    }
    ASSERT_GE(ListLength(core), 50);
    ASSERT_TRUE(run.Stop());
    IntervalRecord* newest = core.TakeIntervals();
    for (auto* r = newest; r; r = r->next) {
        EXPECT_TRUE(std::isfinite(r->levelA.eq) && std::isfinite(r->levelZ.eqs));
        // Without its offset the sawtooth has a mean square of about 333300, or 55 dB. With
        // calibrations of 30 to 32 a whole record reads near 85 dB, far above this limit.
        EXPECT_GT(r->levelZ.eqs, 50.0f) << "a record made from a block count of zero";
    }
    CMeterCore::FreeIntervals(newest);
}

}  // namespace
