// The recorder over chunks made here: where a clip starts and ends, what
// it holds, and a restart beginning afresh.
#include "host/EventRecorder.h"

#include "formats/MeasurementSidecarData.h"
#include "platform/kernel/DeviceFileSystem.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <vector>

namespace {

const std::string kMeasurement = "\\My Documents\\m.tvk";

class EventRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(DeviceFileSystem::SetRoot(dir.path() / "root"));
        std::filesystem::create_directories(DeviceFileSystem::Root() / "My Documents");
        triggers.peakOn = true;
        triggers.peak = 100.0;
        triggers.pre_s = 2.0;
        triggers.post_s = 1.0;
    }
    // Chunk k of a run: every sample `value`, 60 dB, a C peak of 110 dB
    // in block `peakBlock` (of the run) when it falls within.
    void Feed(EventRecorder& recorder, std::int32_t test, std::uint32_t generation, std::int64_t k, std::int16_t value,
              std::int64_t peakBlock = -1)
    {
        std::vector<std::int16_t> samples(kChunkSamples, value);
        RecordedChunk c;
        c.samples = samples.data();
        c.firstBlock = k * kBlocksPerChunk;
        c.calibration = 42.8f;
        c.generation = generation;
        c.test = test;
        for (int b = 0; b < kBlocksPerChunk; ++b) {
            BlockLevels& l = c.blocks[b];
            for (int p = 0; p < 3; ++p)
                l.F[p] = l.S[p] = l.I[p] = 60.0f;
            l.LAeq = 60.0f;
            if (c.firstBlock + b == peakBlock)
                l.LCpeak = 110.0f;
        }
        recorder.ChunkRecorded(c);
    }
    std::vector<formats::MeasurementEvent> Events()
    {
        std::string error;
        auto d = formats::ReadSidecar(kMeasurement, error);
        EXPECT_TRUE(d) << error;
        return d ? d->events : std::vector<formats::MeasurementEvent>{};
    }
    // The clip's samples as counts, and its comment.
    std::vector<int> Clip(const std::string& name, std::string& comment)
    {
        const auto path = DeviceFileSystem::Root() / "My Documents" / name;
        SF_INFO info{};
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        EXPECT_TRUE(f) << path;
        if (!f)
            return {};
        std::vector<float> floats(static_cast<std::size_t>(info.frames));
        EXPECT_EQ(sf_readf_float(f, floats.data(), info.frames), info.frames);
        const char* c = sf_get_string(f, SF_STR_COMMENT);
        comment = c ? c : "";
        sf_close(f);
        std::vector<int> counts;
        for (float v : floats)
            counts.push_back(static_cast<int>(v * 32768.0f));
        return counts;
    }

    TempDir dir;
    EventTriggers triggers;
};

TEST_F(EventRecorderTest, APeakClipRunsFromThePreTimeToThePostTimeAndHoldsTheCounts)
{
    EventRecorder recorder(triggers, [](const std::string&) {});
    recorder.TestStarted(1, kMeasurement);
    for (std::int64_t k = 0; k < 50; ++k)
        Feed(recorder, 1, 0, k, static_cast<std::int16_t>(k + 1), 353);
    recorder.Drain();
    std::vector<formats::MeasurementEvent> events = Events();
    ASSERT_EQ(events.size(), 1u);
    const formats::MeasurementEvent& e = events[0];
    EXPECT_EQ(e.trigger, "peak");
    EXPECT_EQ(e.number, 1);
    EXPECT_DOUBLE_EQ(e.start_s, 3.53);
    EXPECT_DOUBLE_EQ(e.duration_s, 0.01);
    EXPECT_DOUBLE_EQ(e.maximum, 110.0);
    EXPECT_NEAR(e.LAeq, 60.0, 1e-9);
    EXPECT_DOUBLE_EQ(e.clipStart_s, 1.53);
    EXPECT_DOUBLE_EQ(e.clipSeconds, 3.01);
    ASSERT_EQ(e.clip, "m-event001.wav");
    std::string comment;
    const std::vector<int> counts = Clip(e.clip, comment);
    EXPECT_EQ(comment, "tvk7 clip; calibration 42.80 dB; level dB = 20*log10(rms(sample*32768)) + calibration");
    ASSERT_EQ(counts.size(), 301u * 441u);
    // Frame i is of run block 153 + i / 441, of chunk (153 + i / 441) / 10.
    for (std::size_t i = 0; i < counts.size(); i += 97)
        ASSERT_EQ(counts[i], static_cast<int>((153 + i / 441) / 10 + 1)) << i;
}

// A clip never reaches before the test's run: after a restart, the sound
// of the run before is not in it, and the events' numbers run on.
TEST_F(EventRecorderTest, ARestartBeginsAfreshAndNumbersRunOn)
{
    EventRecorder recorder(triggers, [](const std::string&) {});
    recorder.TestStarted(1, kMeasurement);
    for (std::int64_t k = 0; k < 40; ++k)
        Feed(recorder, 1, 0, k, 7, 53);
    recorder.TestStarted(2, kMeasurement);
    for (std::int64_t k = 0; k < 3; ++k)
        Feed(recorder, 2, 1, k, 9);
    recorder.MarkerTapped(4);
    for (std::int64_t k = 3; k < 20; ++k)
        Feed(recorder, 2, 1, k, 9);
    recorder.Drain();
    std::vector<formats::MeasurementEvent> events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_DOUBLE_EQ(events[0].clipStart_s, 0.0) << "clamped to the start of the test";
    EXPECT_DOUBLE_EQ(events[0].clipSeconds, 1.54);
    const formats::MeasurementEvent& m = events[1];
    EXPECT_EQ(m.test, 2);
    EXPECT_EQ(m.number, 2);
    EXPECT_EQ(m.trigger, "marker");
    EXPECT_EQ(m.detail, "marker 4");
    EXPECT_DOUBLE_EQ(m.start_s, 0.3);
    EXPECT_DOUBLE_EQ(m.clipStart_s, 0.0);
    EXPECT_DOUBLE_EQ(m.clipSeconds, 1.3);
    std::string comment;
    const std::vector<int> counts = Clip(m.clip, comment);
    ASSERT_EQ(counts.size(), 130u * 441u);
    for (int c : counts)
        ASSERT_EQ(c, 9);
}

// New triggers count from the next chunk; a stop ends an open event with
// the sound heard, its clip shorter than the post time would make it.
TEST_F(EventRecorderTest, NewTriggersActAtOnceAndAStopEndsWhatIsOpen)
{
    EventRecorder recorder(EventTriggers{}, [](const std::string&) {});
    recorder.TestStarted(1, kMeasurement);
    Feed(recorder, 1, 0, 0, 1, 5);
    recorder.Drain();
    EXPECT_TRUE(Events().empty()) << "the peak trigger is off";
    recorder.SetTriggers(triggers);
    EXPECT_EQ(recorder.Triggers(), triggers);
    Feed(recorder, 1, 0, 1, 1, 15);
    Feed(recorder, 1, 0, 2, 1);
    recorder.TestStopped();
    recorder.Drain();
    std::vector<formats::MeasurementEvent> events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_DOUBLE_EQ(events[0].start_s, 0.15);
    EXPECT_DOUBLE_EQ(events[0].clipStart_s, 0.0);
    EXPECT_DOUBLE_EQ(events[0].clipSeconds, 0.3);
    EXPECT_EQ(recorder.Problem(), "");
}

}  // namespace
