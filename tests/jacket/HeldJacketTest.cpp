// The held jacket: sample reads take only the chunks a script releases, so
// that a scripted run gets the same chunks however fast the machine is.
#include "jacket/SignalSource.h"
#include "jacket/Transducer.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/DriverHandle.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"
#include "tests/jacket/JacketRig.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace {

// Reads 4410 frames over and over on a thread of its own, as the meter's
// acquisition loop does, keeping what the whole reads delivered.
class Reader {
public:
    explicit Reader(JacketRig& rig) : m_rig(rig)
    {
        // Started in the constructor's body, when the members the thread uses are ready. The
        // thread holds this, so the reader has to stay where it is.
        m_thread = Thread::Start([this] {
            std::vector<std::int16_t> chunk;
            while (!m_stop) {
                if (m_rig.Read(&chunk, nullptr, 4410)) {
                    // Samples go in before the chunk is counted, so a counted chunk is already in
                    // the list.
                    std::lock_guard lock(m_mutex);
                    m_samples.insert(m_samples.end(), chunk.begin(), chunk.end());
                    ++m_chunks;
                } else {
                    ++m_failed;
                }
            }
            return 0u;
        });
    }
    ~Reader()
    {
        // The flag is looked at between reads. A held read fails after a chunk's time, so the wait
        // comes to an end.
        m_stop = true;
        m_thread.Wait(Wait::kInfinite);
    }
    int Chunks() const { return m_chunks; }
    int Failed() const { return m_failed; }
    std::vector<std::int16_t> Samples()
    {
        // Returns a copy, since the thread may go on appending.
        std::lock_guard lock(m_mutex);
        return m_samples;
    }

private:
    JacketRig& m_rig;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_chunks{0};
    std::atomic<int> m_failed{0};
    std::mutex m_mutex;
    std::vector<std::int16_t> m_samples;
    Thread m_thread;
};

// The rig's own set-up formats two channels; this formats again for one, as the tests here read
// buffer A alone.
JacketRig& SetUpRig(JacketRig& rig)
{
    rig.SetUp();
    EXPECT_TRUE(rig.Format(1, 1, 0, 4410));
    return rig;
}

TEST(HeldJacket, EachReleaseHandsOutExactlyItsChunksAndReturnsOnceTheyAreTaken)
{
    JacketRig rig("tone:1000:94");
    SetUpRig(rig);
    rig.jacket().Hold();
    Reader reader(rig);
    std::string error;
    ASSERT_TRUE(rig.jacket().Release(5, error)) << error;
    // Exact without waiting: the release returns when the reader has come back for its next read,
    // after counting the fifth chunk.
    EXPECT_EQ(reader.Chunks(), 5);
    // Held and nothing released: reads fail after a chunk's time, and no
    // chunk goes by.
    const int failedBefore = reader.Failed();
    // Two more failures, because the first may belong to a read that was already waiting when the
    // count was taken.
    while (reader.Failed() < failedBefore + 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(reader.Chunks(), 5);
    ASSERT_TRUE(rig.jacket().Release(1, error)) << error;
    ASSERT_TRUE(rig.jacket().Release(30, error)) << error;
    // 5 + 1 + 30.
    EXPECT_EQ(reader.Chunks(), 36);
    // Resumed, the jacket goes at its pace again.
    rig.jacket().Resume();
    // Needs 64 more chunks without a release, so it would not end if Resume left the gate shut.
    while (reader.Chunks() < 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(HeldJacket, HeldChunksContinueTheSourceWithoutAGap)
{
    // At 44.1 kHz a period of 441 Hz is 100 samples, so a chunk of 4410 holds 44.1 periods. A lost
    // or repeated chunk would shift the phase by a tenth of a period and show in the comparison.
    JacketRig rig("tone:441:94");
    SetUpRig(rig);
    rig.jacket().Hold();
    std::vector<std::int16_t> samples;
    {
        Reader reader(rig);
        std::string error;
        for (int chunks : {3, 1, 4})
            ASSERT_TRUE(rig.jacket().Release(static_cast<std::uint64_t>(chunks), error)) << error;
        // Taken while still held, so no further chunk can slip in; the block's end then joins the
        // thread.
        samples = reader.Samples();
    }
    // 3 + 1 + 4 chunks.
    ASSERT_EQ(samples.size(), 8u * 4410);
    std::string error;
    // A second source from the same description, generated in one go, gives the unbroken signal to
    // compare with.
    auto tone = SignalSource::Create("tone:441:94", error);
    std::vector<float> p(samples.size());
    tone->Generate(p.data(), p.size());
    int worst = 0;
    // The expected count is the generated value times the sensitivity, rounded; one count of
    // difference is allowed.
    for (std::size_t i = 0; i < samples.size(); ++i)
        worst = std::max(
            worst, std::abs(samples[i] - static_cast<int>(std::lround(p[i] * Transducer::kReferenceSensitivity))));
    EXPECT_LE(worst, 1) << "the waits at the gate skip no sample";
}

TEST(HeldJacket, TheHoldOutlastsARemovalAndTheNewDriverWaitsToo)
{
    JacketRig rig("calibrator:94");
    SetUpRig(rig);
    rig.jacket().Hold();
    ASSERT_TRUE(rig.jacket().Detach());
    std::string error;
    ASSERT_TRUE(rig.jacket().Attach(&error)) << error;
    // The old handle belonged to the removed driver. The new one needs opening and its registers
    // and format set again before a read can be judged.
    rig.handle() = DriverHandle::Open("KDX1:", DriverHandle::kRead, 0, DriverHandle::kOpenExisting);
    ASSERT_TRUE(rig.handle().IsValid());
    SetUpRig(rig);
    std::vector<std::int16_t> chunk;
    // No reader thread runs yet, so this read can simply wait out its chunk's time and fail.
    EXPECT_FALSE(rig.Read(&chunk, nullptr, 4410)) << "still held after the attach";
    {
        Reader reader(rig);
        ASSERT_TRUE(rig.jacket().Release(2, error)) << error;
        EXPECT_EQ(reader.Chunks(), 2);
    }
}

TEST(HeldJacket, AReleaseRefusesWhatCannotBeTaken)
{
    JacketRig rig("silence");
    SetUpRig(rig);
    std::string error;
    // Three refusals in turn, each with its own reason: not held, held but nobody reading, and not
    // attached.
    EXPECT_FALSE(rig.jacket().Release(1, error));
    EXPECT_NE(error.find("not held"), std::string::npos) << error;
    rig.jacket().Hold();
    // Nobody reads: the release gives up once its patience is spent.
    EXPECT_FALSE(rig.jacket().Release(1, error, std::chrono::milliseconds(100)));
    EXPECT_NE(error.find("not reading"), std::string::npos) << error;
    ASSERT_TRUE(rig.jacket().Detach());
    // The hold is still in force here, yet the missing attachment is what gets reported.
    EXPECT_FALSE(rig.jacket().Release(1, error));
    EXPECT_NE(error.find("not attached"), std::string::npos) << error;
}

// Stops the clock so that waits measured by it end just when a test advances it. The clock is
// shared, so real time has to be put back for the tests that follow.
class HeldJacketOnAFrozenClock : public ::testing::Test {
protected:
    void SetUp() override { Clock::Freeze(); }
    void TearDown() override { Clock::UseRealTime(); }
};

TEST_F(HeldJacketOnAFrozenClock, AHeldReadWithNothingReleasedFailsAfterAChunksTime)
{
    TempDir dir;
    const auto trace = dir.path() / "trace.txt";
    JacketRig rig("silence", Jacket::Pace::Fast, trace.string());
    SetUpRig(rig);
    rig.jacket().Hold();
    std::atomic<bool> done{false};
    Thread reader = Thread::Start([&] {
        std::vector<std::int16_t> a;
        bool ok = rig.Read(&a, nullptr, 4410);
        done = true;
        return ok ? 1u : 0u;
    });
    // A real sleep, which the frozen clock does not affect, to let the thread get into its read
    // before time moves.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The clock counts microseconds: 99 ms is just short of the 100 ms that 4410 frames last, and
    // the 1 ms further down completes it.
    Clock::Advance(99'000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done) << "fast pace, but held";
    Clock::Advance(1'000);
    ASSERT_TRUE(reader.Wait(Wait::kInfinite));
    // The thread turns a false read into exit code 0.
    EXPECT_EQ(reader.ExitCode(), 0u) << "failed";
    EXPECT_NE(Slurp(trace).find("fail (held: no chunk released)"), std::string::npos);
}

TEST_F(HeldJacketOnAFrozenClock, ARemovalEndsAHeldReadAtOnce)
{
    JacketRig rig("silence");
    SetUpRig(rig);
    rig.jacket().Hold();
    Thread reader = Thread::Start([&] {
        std::vector<std::int16_t> a;
        return rig.Read(&a, nullptr, 4410) ? 1u : 0u;
    });
    // Gives the read time to reach the gate, so that the removal meets a waiting read.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(rig.jacket().Detach());
    // The clock is frozen: only the removal can end the read.
    ASSERT_TRUE(reader.Wait(Wait::kInfinite));
    EXPECT_EQ(reader.ExitCode(), 0u);
}

// A read that was already waiting when the release came began before the
// caller's last action (a Start, say): the chunk goes to the next read.
TEST_F(HeldJacketOnAFrozenClock, AReleaseGoesToAReadBegunAfterIt)
{
    JacketRig rig("silence");
    SetUpRig(rig);
    rig.jacket().Hold();
    std::atomic<int> reads{0};
    // Written by the reader thread and looked at here after that thread has ended, so it needs no
    // lock.
    std::vector<bool> results;
    Thread reader = Thread::Start([&] {
        std::vector<std::int16_t> a;
        for (int i = 0; i < 3; ++i) {
            // Counts reads begun, not finished: 1 means the first is still under way.
            ++reads;
            results.push_back(rig.Read(&a, nullptr, 4410));
        }
        return 0u;
    });
    while (reads < 1)
        std::this_thread::yield();
    // The count rises just before the call, so a little more time is needed for the read to be
    // really waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::atomic<bool> released{false};
    // Release blocks until its chunk is taken, and that needs the clock advanced from here; on
    // this thread it would wait for itself.
    std::thread releaser([&] {
        std::string error;
        released = rig.jacket().Release(1, error);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(reads, 1) << "the first read still waits: nothing was released to it";
    // Ends the first read as a failure; the second begins after the release and takes the chunk.
    Clock::Advance(100'000);
    // The release returns once the chunk is taken and the third read asks.
    releaser.join();
    EXPECT_TRUE(released);
    // The third read has nothing released to it and needs another 100 ms to fail.
    Clock::Advance(100'000);
    ASSERT_TRUE(reader.Wait(Wait::kInfinite));
    EXPECT_EQ(results, (std::vector<bool>{false, true, false}));
}

}  // namespace
