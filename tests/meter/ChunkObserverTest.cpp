// The sound of a running test handed to the core's observer.
#include "meter/AcquisitionLoop.h"
#include "meter/MeterCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Keeps what the core tells its observer, in the order told, so that the tests can look at it
// after the calls.
struct Heard : ChunkObserver {
    struct Chunk {
        RecordedChunk meta;
        std::vector<std::int16_t> samples;
    };
    void ChunkRecorded(const RecordedChunk& c) override
    {
        // The samples are copied during the call because Fill writes the next chunk into the
        // core's buffer; the tests compare this copy and never read through the pointer left in
        // meta.
        chunks.push_back({c, std::vector<std::int16_t>(c.samples, c.samples + kChunkSamples)});
    }
    void TestStopped() override { ++stops; }
    void TestStarted(std::int32_t test, const std::string& path) override { starts.emplace_back(test, path); }
    void MarkerTapped(int number) override { markers.push_back(number); }

    std::vector<Chunk> chunks;
    int stops = 0;
    std::vector<std::pair<std::int32_t, std::string>> starts;
    std::vector<int> markers;
};

// A 1 kHz tone a little louder in each block, so that every block differs,
// with a click in block 3.
void Fill(std::int16_t* samples, int chunk)
{
    // A block is 441 samples, 10 ms at 44100 Hz, which holds ten whole cycles of the tone: every
    // block starts at the same phase and differs in amplitude alone. Chunk 2, block 3 gets 1000 *
    // 3 + 100 * 3 = 3300.
    for (int i = 0; i < kChunkSamples; ++i) {
        const int block = i / 441;
        const double amplitude = 1000.0 * (1 + chunk) + 100.0 * block;
        samples[i] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * M_PI * 1000.0 * i / 44100.0)));
    }
    samples[3 * 441 + 7] = 30000;
}

// The core hands over a list with the newest interval first; inserting each at the front turns it
// oldest first, so that index k is the k-th chunk recorded. The values are copied before the list
// is freed, and the copies' next pointers must not be followed.
std::vector<IntervalRecord> TakeRecords(CMeterCore& core)
{
    std::vector<IntervalRecord> out;
    IntervalRecord* newest = core.TakeIntervals();
    for (IntervalRecord* r = newest; r; r = r->next)
        out.insert(out.begin(), *r);
    CMeterCore::FreeIntervals(newest);
    return out;
}

class ChunkObserverTest : public ::testing::Test {
protected:
    ChunkObserverTest()
    {
        core.m_chunkObserver = &heard;
        core.SetCalibration(42.8f);
    }
    // Plays one turn of the acquisition loop: the run's generation and the observed test are both
    // read just before the chunk is recorded, so a start or restart made by the test holds from
    // the next call on.
    bool Record(int chunk)
    {
        Fill(core.m_samples, chunk);
        return acquisition::RecordChunk(core, core.m_runGeneration.load(), false, core.TestObserved());
    }
    CMeterCore core;
    Heard heard;
};

// The blocks' levels are the analyzer's own: the last block's F, S and I
// are the record's, the blocks' energy is its Leq, their highest peak its
// LCpeak.
TEST_F(ChunkObserverTest, EachChunkOfARunningTestComesWithItsBlocksLevels)
{
    // This chunk comes before the start: it makes a record but is not told, so the first chunk
    // heard below begins at block 10 and belongs to records[1].
    EXPECT_TRUE(Record(0));
    EXPECT_TRUE(heard.chunks.empty()) << "no test has started";
    core.TestStarted(3, "\\My Documents\\site.tvk");
    ASSERT_EQ(heard.starts.size(), 1u);
    EXPECT_EQ(heard.starts[0], std::make_pair(3, std::string("\\My Documents\\site.tvk")));
    // The low 32 bits carry the test's number; the value as a whole stands for one particular
    // start.
    EXPECT_EQ(core.TestObserved() & 0xffffffffu, 3u);
    for (int c = 1; c <= 3; ++c)
        ASSERT_TRUE(Record(c));
    const std::vector<IntervalRecord> records = TakeRecords(core);
    ASSERT_EQ(records.size(), 4u);
    ASSERT_EQ(heard.chunks.size(), 3u);
    for (std::size_t k = 0; k < heard.chunks.size(); ++k) {
        const Heard::Chunk& h = heard.chunks[k];
        const IntervalRecord& r = records[k + 1];
        EXPECT_EQ(h.meta.firstBlock, static_cast<std::int64_t>(10 * (k + 1)));
        EXPECT_EQ(h.meta.test, 3);
        EXPECT_EQ(h.meta.calibration, 42.8f);
        std::vector<std::int16_t> expected(kChunkSamples);
        Fill(expected.data(), static_cast<int>(k + 1));
        EXPECT_EQ(h.samples, expected);
        const BlockLevels& last = h.meta.blocks[kBlocksPerChunk - 1];
        EXPECT_EQ(last.F[0], r.levelA.F);
        EXPECT_EQ(last.S[2], r.levelZ.S);
        EXPECT_NEAR(last.I[1], r.levelC.I, 1e-4);
        double energy = 0;
        float peak = BlockLevels::kNoPeak;
        for (const BlockLevels& b : h.meta.blocks) {
            // The blocks are equally long, so the chunk's Leq is the mean of their energies, not
            // of their decibels.
            energy += std::pow(10.0, b.LAeq / 10.0);
            peak = std::max(peak, b.LCpeak);
        }
        EXPECT_NEAR(10 * std::log10(energy / kBlocksPerChunk), r.levelA.eqs, 1e-4);
        EXPECT_NEAR(peak, r.levelC.pks, 1e-4);
        // The click raised the interval's peak; the tone after it, far
        // below, raises nothing.
        EXPECT_GT(h.meta.blocks[3].LCpeak, h.meta.blocks[2].LCpeak + 10) << k;
        for (int b = 4; b < kBlocksPerChunk; ++b)
            EXPECT_EQ(h.meta.blocks[b].LCpeak, BlockLevels::kNoPeak) << k << " " << b;
    }
}

TEST_F(ChunkObserverTest, MarkersAndTheStopAreToldWhileTheTestRunsOnly)
{
    core.MarkerTapped(1);
    EXPECT_TRUE(heard.markers.empty());
    core.TestStarted(1, "\\a.tvk");
    core.MarkerTapped(2);
    const std::uint64_t seen = core.TestObserved();
    core.TestStoppedSeen(seen);
    // The first call ended the observed test, so the same value no longer matches anything and no
    // second stop is told.
    core.TestStoppedSeen(seen);
    EXPECT_EQ(heard.stops, 1) << "told once";
    EXPECT_EQ(core.TestObserved(), 0u);
    core.MarkerTapped(3);
    EXPECT_EQ(heard.markers, std::vector<int>{2});
    EXPECT_TRUE(Record(0));
    EXPECT_TRUE(heard.chunks.empty());
}

// A start after the loop read the test it heard, but before it found the
// test stopped, is kept: the loop's stop was for the start before.
TEST_F(ChunkObserverTest, AStartBetweenTheLoopsTwoReadsIsNotUndone)
{
    core.TestStarted(1, "\\a.tvk");
    const std::uint64_t before = core.TestObserved();
    // The same test number again: the two starts can be told apart only because TestObserved gives
    // a new value for each.
    core.TestStarted(1, "\\a.tvk");
    core.TestStoppedSeen(before);
    EXPECT_EQ(heard.stops, 0);
    EXPECT_NE(core.TestObserved(), 0u);
    EXPECT_NE(core.TestObserved(), before);
}

TEST_F(ChunkObserverTest, ARestartBeginsAfreshUntilTheNextStart)
{
    core.TestStarted(2, "\\a.tvk");
    ASSERT_TRUE(Record(0));
    ASSERT_TRUE(Record(1));
    core.RestartRun();
    EXPECT_EQ(core.TestObserved(), 0u);
    // Recorded but not told, as the restart ended the observation. It takes blocks 0 to 9 of the
    // new run, which is why the next chunk begins at 10.
    ASSERT_TRUE(Record(2));
    EXPECT_EQ(heard.chunks.size(), 2u);
    core.TestStarted(3, "\\a.tvk");
    ASSERT_TRUE(Record(3));
    ASSERT_EQ(heard.chunks.size(), 3u);
    EXPECT_EQ(heard.chunks[2].meta.firstBlock, 10) << "the run's blocks count from its restart";
    EXPECT_NE(heard.chunks[2].meta.generation, heard.chunks[0].meta.generation);
    EXPECT_EQ(heard.chunks[2].meta.test, 3);
}

}  // namespace
