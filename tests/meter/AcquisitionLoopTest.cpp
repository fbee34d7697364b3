#include "meter/AcquisitionLoop.h"

#include "device/CJacketDevice.h"
#include "meter/MeterCore.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/Thread.h"
#include "storage/PersistedSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A jacket that hands out chunks made by a function of the chunk's number
// and counts what the loop asks of it. A read that does not deliver leaves
// the buffer as it was, as a removed driver does.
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
    bool Read(std::int16_t* bufA, std::int16_t*, std::int32_t bytes) override
    {
        EXPECT_EQ(bytes, 8820);
        reads.fetch_add(1);
        // At holdAt delivered chunks the read holds until released; past
        // the script it holds the loop until the test opens it. Either way
        // it then returns without data.
        if (delivered.load() == holdAt && !released.load()) {
            held = true;
            while (!released.load())
                Thread::Sleep(1);
            failed.fetch_add(1);
            return false;
        }
        if (limit >= 0 && delivered.load() >= limit) {
            held = true;
            while (!open.load())
                Thread::Sleep(1);
            failed.fetch_add(1);
            return false;
        }
        if (!delivering.load()) {
            failed.fetch_add(1);
            return false;
        }
        if (readMs > 0)
            Thread::Sleep(readMs);  // paced like the jacket
        m_maker(delivered.load(), bufA);
        delivered.fetch_add(1);
        return true;
    }
    // The gap bit after the read of chunk gapAt, as after an overrun.
    std::uint16_t ReadStatus() override
    {
        return gapAt >= 0 && delivered.load() == gapAt + 1 ? CJacketDevice::kStatusGap : 0;
    }
    bool ReadDeviceString(std::string&) override { return false; }
    bool ReadDeviceInfo(DeviceInfo&) override { return false; }

    std::atomic<bool> present{true};
    std::atomic<bool> delivering{true};
    std::atomic<int> reads{0};      // every read asked for
    std::atomic<int> delivered{0};  // reads that filled the buffer
    std::atomic<int> failed{0};     // reads that returned without data
    std::atomic<int> starts{0};
    std::atomic<bool> open{false};
    std::atomic<bool> released{false};
    std::atomic<bool> held{false};
    int limit = -1;
    int holdAt = -1;
    int gapAt = -1;
    std::atomic<std::uint32_t> readMs{0};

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
        if (m_stopped)
            return true;
        m_stopped = true;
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

template <class Pred> bool WaitFor(Pred pred)
{
    for (int i = 0; i < 500; ++i) {
        if (pred())
            return true;
        Thread::Sleep(10);
    }
    return false;
}

// The same on the wall clock, for tests that stop the system's clock.
template <class Pred> bool WallWaitFor(Pred pred)
{
    for (int i = 0; i < 500; ++i) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int ListLength(CMeterCore& core)
{
    CriticalSection::Lock lock(core.m_listLock);
    int n = 0;
    for (auto* r = core.m_intervalList; r; r = r->next)
        ++n;
    return n;
}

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
    for (int limit : {20, 21}) {
        CMeterCore core;
        core.m_running.store(1);
        PersistedSettings settings;
        FakeJacket jacket(Tone);
        jacket.limit = limit;
        LoopRun run(jacket, core, settings);
        ASSERT_TRUE(WaitFor([&] { return jacket.held.load(); }));  // held in the next read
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
    jacket.limit = 20 + 100;
    LoopRun run(jacket, core, settings);
    ASSERT_TRUE(WaitFor([&] { return jacket.held.load(); }));
    ASSERT_TRUE(run.Stop(&jacket));
    IntervalRecord* newest = core.TakeIntervals();
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->prev, nullptr);
    int n = 1;
    for (auto* r = newest; r->next; r = r->next, ++n)
        EXPECT_EQ(r->next->prev, r);
    EXPECT_EQ(n, 100);  // the read that answered the stop delivered nothing
    EXPECT_EQ(core.m_histogram.Total(), n);
    CMeterCore::FreeIntervals(newest);
}

TEST(AcquisitionLoop, AChunkAfterAGapIsFlaggedNotToBeTrustedAndTheLoopCarriesOn)
{
    CMeterCore core;
    core.m_running.store(1);
    PersistedSettings settings;
    FakeJacket jacket(Tone);
    jacket.limit = 20 + 5;
    jacket.gapAt = 20 + 2;
    LoopRun run(jacket, core, settings);
    ASSERT_TRUE(WaitFor([&] { return jacket.held.load(); }));
    ASSERT_TRUE(run.Stop(&jacket));
    IntervalRecord* newest = core.TakeIntervals();
    std::vector<int> over;
    for (auto* r = newest; r; r = r->next)
        over.push_back(r->over);
    EXPECT_EQ(over, (std::vector<int>{0, 0, 1, 0, 0})) << "newest first: the third record only";
    CMeterCore::FreeIntervals(newest);
}

// Over follows the chunk's largest magnitude; under, the levels: a lone
// click of a few counts in silence lies below the linear range, one of
// 2000 counts does not.
TEST(AcquisitionLoop, OverFollowsTheLargestMagnitudeAndUnderTheLevels)
{
    struct Case {
        std::int16_t largest;
        std::uint8_t over, under;
    };
    const Case cases[] = {{31000, 0, 0}, {31001, 1, 0}, {-32768, 1, 0}, {2000, 0, 0},
                          {10, 0, 1},    {11, 0, 1},    {0, 0, 1},      {-10, 0, 1}};
    for (const auto& c : cases) {
        CMeterCore core;
        core.m_running.store(1);
        PersistedSettings settings;
        FakeJacket jacket([&](int, std::int16_t* s) {
            std::memset(s, 0, 8820);
            s[1234] = c.largest;
        });
        jacket.limit = 21;
        LoopRun run(jacket, core, settings);
        ASSERT_TRUE(WaitFor([&] { return jacket.held.load(); }));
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
    // Restarts and calibrations land between and during chunks; what the
    // list holds in between is kept.
    std::vector<IntervalRecord> kept;
    for (int i = 0; i < 5000 && kept.size() < 50; ++i) {
        core.SetCalibration(30.0f + static_cast<float>(i % 3));
        Thread::Sleep(2);
        if (i % 4 == 0) {
            core.RestartRun();
            continue;
        }
        IntervalRecord* newest = core.TakeIntervals();
        for (auto* r = newest; r; r = r->next)
            kept.push_back(*r);
        CMeterCore::FreeIntervals(newest);
    }
    ASSERT_GE(kept.size(), 50u);
    ASSERT_TRUE(run.Stop());
    for (const IntervalRecord& r : kept) {
        EXPECT_TRUE(std::isfinite(r.levelA.eq) && std::isfinite(r.levelZ.eqs));
        EXPECT_GT(r.levelZ.eqs, 50.0f) << "a record made from a block count of zero";
    }
}

// Every chunk the same: each run from a restart makes the same records.
void Steady(int, std::int16_t* s)
{
    for (int i = 0; i < 4410; ++i)
        s[i] = static_cast<std::int16_t>(i % 100 * 20 - 1000);
}

// The records of the list, oldest first.
std::vector<IntervalRecord> OldestFirst(CMeterCore& core)
{
    std::vector<IntervalRecord> records;
    IntervalRecord* newest = core.TakeIntervals();
    for (auto* r = newest; r; r = r->next)
        records.insert(records.begin(), *r);
    CMeterCore::FreeIntervals(newest);
    return records;
}

// The first two records of a run: each run figure is the interval's own in
// the first, and the second has counted twice its time.
bool FirstTwoOfARun(const IntervalRecord& first, const IntervalRecord& second)
{
    return first.levelZ.eq == first.levelZ.eqs && first.levelZ.pk == first.levelZ.pks &&
        first.levelA.eq == first.levelA.eqs && std::fabs(second.exposure / first.exposure - 2.0f) < 0.01f;
}

TEST(AcquisitionLoop, NoRecordOfTheRunBeforeARestartReachesTheListAfterIt)
{
    PersistedSettings settings;
    CMeterCore core;
    core.m_running.store(1);
    FakeJacket jacket(Steady);
    LoopRun run(jacket, core, settings);
    ASSERT_TRUE(WaitFor([&] { return ListLength(core) >= 2; }));
    int stale = 0;
    for (int round = 0; round < 10; ++round) {
        bool restarted = false;
        {
            // The loop analyses the chunk it has read and then waits for
            // the list: a record of the old run, made but not yet linked.
            CriticalSection::Lock hold(core.m_listLock);
            int before = -1;
            while (jacket.delivered.load() != before) {
                before = jacket.delivered.load();
                Thread::Sleep(30);
            }
            // A restart now, unless the loop still holds the analysis for
            // that link; then the restart has to wait until it is done.
            if (core.m_analysisLock.TryEnter()) {
                core.RestartRun();
                core.m_analysisLock.Leave();
                restarted = true;
            }
        }
        if (!restarted)
            core.RestartRun();
        ASSERT_TRUE(WaitFor([&] { return ListLength(core) >= 2; }));
        std::vector<IntervalRecord> records = OldestFirst(core);
        if (!FirstTwoOfARun(records[0], records[1]))
            ++stale;
    }
    ASSERT_TRUE(run.Stop());
    EXPECT_EQ(stale, 0) << "runs that began with a record of the run before";
}

// Chunk k is a square wave of amplitude 20 (k + 1): every chunk's level is
// above the one before, so a repeated chunk shows as a level that did not rise.
void Ramp(int chunk, std::int16_t* s)
{
    for (int i = 0; i < 4410; ++i)
        s[i] = static_cast<std::int16_t>((i / 50 % 2 ? 20 : -20) * (chunk + 1));
}

TEST(AcquisitionLoop, AChunkWhoseReadBeganBeforeARestartIsDropped)
{
    CMeterCore core;
    core.m_running.store(1);
    PersistedSettings settings;
    FakeJacket jacket(Ramp);
    LoopRun run(jacket, core, settings);
    ASSERT_TRUE(WaitFor([&] { return ListLength(core) >= 2; }));
    jacket.readMs = 100;
    // Restarted while a read is under way: its samples are partly of the
    // run before, so the new run begins with the chunk after it.
    ASSERT_TRUE(WaitFor([&] { return jacket.reads.load() > jacket.delivered.load(); }));
    Thread::Sleep(20);
    const int inProgress = jacket.delivered.load();
    core.RestartRun();
    ASSERT_TRUE(WaitFor([&] { return ListLength(core) >= 1; }));
    jacket.readMs = 0;
    std::vector<IntervalRecord> records = OldestFirst(core);
    ASSERT_TRUE(run.Stop());

    // The square wave's mean square is its amplitude squared.
    const double amplitude = 20.0 * (inProgress + 2);
    const double own = 10.0 * std::log10(amplitude * amplitude) + settings.m_calibration[0];
    EXPECT_NEAR(records[0].levelZ.eqs, own, 0.05) << "the new run's first record is not of the chunk read after it";
    EXPECT_EQ(records[0].levelZ.eq, records[0].levelZ.eqs);
}

TEST(AcquisitionLoop, AReadThatDeliversNothingIsNotAnalysed)
{
    CMeterCore core;
    core.m_running.store(1);
    PersistedSettings settings;
    FakeJacket jacket(Ramp);
    jacket.limit = 20 + 40;
    jacket.readMs = 5;  // so that the test pulls the jacket out well before the limit
    LoopRun run(jacket, core, settings);
    ASSERT_TRUE(WaitFor([&] { return jacket.delivered.load() >= 20 + 15; }));
    // Pulled out: the driver fails every read while the jacket still looks
    // present, until the monitor closes the handle.
    jacket.delivering = false;
    ASSERT_TRUE(WaitFor([&] { return jacket.failed.load() >= 3; }));
    jacket.present = false;
    Thread::Sleep(250);
    jacket.delivering = true;
    jacket.present = true;
    ASSERT_TRUE(WaitFor([&] { return jacket.held.load(); }));
    ASSERT_TRUE(run.Stop(&jacket));

    std::vector<IntervalRecord> records = OldestFirst(core);
    ASSERT_EQ(records.size(), 40u) << "one record per delivered chunk, none for a read without data";
    EXPECT_EQ(core.m_histogram.Total(), 40);
    for (std::size_t i = 1; i < records.size(); ++i)
        EXPECT_GT(records[i].levelZ.eqs, records[i - 1].levelZ.eqs) << "record " << i << " repeats a chunk";
}

TEST(AcquisitionLoop, AfterAReadWithoutDataTheLoopWaitsBeforeAskingAgain)
{
    CMeterCore core;
    PersistedSettings settings;
    FakeJacket jacket(Tone);
    LoopRun run(jacket, core, settings);
    ASSERT_TRUE(WaitFor([&] { return jacket.delivered.load() > 25; }));
    // With the clock stopped, a loop that waits on it cannot ask again.
    Clock::Freeze();
    jacket.delivering = false;
    EXPECT_TRUE(WallWaitFor([&] { return jacket.failed.load() >= 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(jacket.failed.load(), 1) << "the loop asked again without waiting";
    Clock::Advance(acquisition::kPollMs * 1000);
    EXPECT_TRUE(WallWaitFor([&] { return jacket.failed.load() >= 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(jacket.failed.load(), 2);
    jacket.delivering = true;
    Clock::UseRealTime();
    EXPECT_TRUE(run.Stop());
}

TEST(AcquisitionLoop, ARemovalDuringPrimingPrimesAgainAfterTheAttach)
{
    CMeterCore core;
    core.m_running.store(1);
    PersistedSettings settings;
    FakeJacket jacket(Ramp);
    jacket.holdAt = 10;  // ten chunks into the priming
    jacket.limit = 10 + 20 + 15;
    LoopRun run(jacket, core, settings);
    ASSERT_TRUE(WaitFor([&] { return jacket.held.load(); }));
    jacket.held = false;
    jacket.delivering = false;
    jacket.present = false;
    jacket.released = true;  // the read in progress ends without data
    Thread::Sleep(250);
    EXPECT_EQ(ListLength(core), 0);
    jacket.delivering = true;
    jacket.present = true;
    ASSERT_TRUE(WaitFor([&] { return jacket.held.load(); }));
    ASSERT_TRUE(run.Stop(&jacket));

    std::vector<IntervalRecord> records = OldestFirst(core);
    EXPECT_EQ(records.size(), 15u) << "twenty chunks primed again after the attach";
}

TEST(AcquisitionLoop, AQuitDuringPrimingEndsAfterTheReadInProgress)
{
    CMeterCore core;
    PersistedSettings settings;
    FakeJacket jacket(Tone);
    jacket.readMs = 100;
    LoopRun run(jacket, core, settings);
    ASSERT_TRUE(WaitFor([&] { return jacket.delivered.load() >= 3; }));
    int before = jacket.reads.load();
    ASSERT_TRUE(run.Stop());
    EXPECT_LE(jacket.reads.load() - before, 1) << "priming went on after the quit";
}

}  // namespace
