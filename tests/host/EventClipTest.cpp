// The real meter, its simulated jacket switched to a loud tone while a test
// runs: the event, its clip beside the data file and tvk7-analyze's reading
// of the clip.
#include "formats/MeasurementSidecarData.h"
#include "platform/kernel/DeviceFileSystem.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

using ::testing::HasSubstr;

const std::string kDataFile = "\\Program Files\\TVK-7\\tempdata.tvk";

// Held, the jacket hands out exact numbers of chunks: 8 s of silence, 3 s
// of a 1 kHz tone, 8 s of silence, marker 3, 7 s more, then the stop.
constexpr const char* kScript = "jacket hold\n"
                                "jacket release 20\n"
                                "tap 431 529\n"
                                "jacket release 80\n"
                                "jacket source tone:1000:90\n"
                                "jacket release 30\n"
                                "jacket source silence\n"
                                "jacket release 80\n"
                                "tap 141 331\n"
                                "jacket release 70\n"
                                "tap 431 529\n"
                                "jacket release 5\n"
                                "quit\n";

class EventClip : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(program);
        std::ofstream(program / "triggers.txt") << "tvk7 triggers 1\nlevel on A F 80 0.5\n";
        std::ofstream(dir.path() / "burst.script") << kScript;
    }
    // `limit`: the shell's ulimit -f for the meter, its files bounded as
    // on a full disk (a write past it fails, SIGXFSZ ignored).
    ProgramResult Meter(const std::string& limit = "")
    {
        const std::string meter =
            limit.empty() ? std::string(TVK7) : "trap '' XFSZ; ulimit -f " + limit + "; exec " + std::string(TVK7);
        ProgramResult r = RunProgram(meter,
                                     "--ui headless --pace fast --jacket silence --root '" + root.string() +
                                         "' --script '" + (dir.path() / "burst.script").string() + "'",
                                     dir.path());
        EXPECT_TRUE(DeviceFileSystem::SetRoot(root));
        return r;
    }
    std::vector<formats::MeasurementEvent> Events()
    {
        std::string error;
        std::optional<formats::MeasurementSidecarData> d = formats::ReadSidecar(kDataFile, error);
        EXPECT_TRUE(d) << error;
        return d ? d->events : std::vector<formats::MeasurementEvent>{};
    }
    static std::int64_t Frames(const std::filesystem::path& wav)
    {
        SF_INFO info{};
        SNDFILE* f = sf_open(wav.c_str(), SFM_READ, &info);
        if (!f)
            return -1;
        sf_close(f);
        EXPECT_EQ(info.channels, 1);
        EXPECT_EQ(info.samplerate, 44100);
        EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        return info.frames;
    }
    // The LAeqs column of tvk7-analyze's table of the clip.
    std::vector<double> IntervalLeqs(const std::filesystem::path& wav, std::string& summary)
    {
        const auto csv = dir.path() / "clip.csv";
        ProgramResult r = RunProgram(TVK7_ANALYZE, "'" + wav.string() + "' --csv '" + csv.string() + "'", dir.path());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        summary = r.out;
        std::istringstream in(Slurp(csv));
        std::vector<double> leqs;
        int column = -1;
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#')
                continue;
            std::vector<std::string> cells;
            std::istringstream row(line);
            for (std::string cell; std::getline(row, cell, ',');)
                cells.push_back(cell);
            if (column < 0) {
                column = static_cast<int>(std::find(cells.begin(), cells.end(), "LAeqs") - cells.begin());
                continue;
            }
            leqs.push_back(std::stod(cells.at(static_cast<std::size_t>(column))));
        }
        return leqs;
    }

    TempDir dir;
    std::filesystem::path root = dir.path() / "root";
    std::filesystem::path program = root / "Program Files" / "TVK-7";
};

// The clip starts 5 s before the event and ends 5 s after it, and reads as
// the meter read: the clip's samples are the meter's counts exactly and
// its note gives the same calibration, so the only differences are the
// analyzer's filters starting from rest 5 s before the event (settled to
// nothing long before) and the 9 digits the table keeps. 0.001 dB is ten
// times what either could make.
TEST_F(EventClip, ALoudToneMakesAnEventWhoseClipReadsItsLevels)
{
    ProgramResult r = Meter();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<formats::MeasurementEvent> events = Events();
    ASSERT_EQ(events.size(), 2u);
    const formats::MeasurementEvent& e = events[0];
    EXPECT_EQ(e.test, 1);
    EXPECT_EQ(e.number, 1);
    EXPECT_EQ(e.trigger, "level");
    EXPECT_EQ(e.detail, "LAF above 80.0 dB for 0.5 s");
    // The tone comes at 8.0 s; Fast passes 80 dB in its second block. It
    // lasts 3 s, and Fast falls below 80 dB some 0.3 s after its end.
    EXPECT_NEAR(e.start_s, 8.01, 1e-9);
    EXPECT_GT(e.duration_s, 3.1);
    EXPECT_LT(e.duration_s, 3.5);
    EXPECT_NEAR(e.clipStart_s, e.start_s - 5.0, 1e-9);
    EXPECT_NEAR(e.clipSeconds, e.duration_s + 10.0, 1e-9);
    ASSERT_EQ(e.clip, "tempdata-event001.wav");
    const std::filesystem::path clip = program / e.clip;
    const std::int64_t frames = Frames(clip);
    EXPECT_NEAR(static_cast<double>(frames), (e.duration_s + 10.0) * 44100.0, 441.0);
    EXPECT_EQ(frames, std::llround(e.clipSeconds * 44100.0));

    std::string summary;
    const std::vector<double> leqs = IntervalLeqs(clip, summary);
    EXPECT_THAT(summary, HasSubstr("42.80 dB (the clip's own, from its note)"));
    ASSERT_EQ(leqs.size(), static_cast<std::size_t>(frames / 4410));
    // From 5 s in, the clip is the event and the silence after it (whose
    // energy is the analyzer's floor, a millionth of the tone's).
    double energy = 0;
    for (std::size_t i = 50; i < leqs.size(); ++i)
        energy += std::pow(10.0, leqs[i] / 10.0) * 10.0;
    const double eventBlocks = std::round(e.duration_s * 100.0);
    EXPECT_NEAR(10.0 * std::log10(energy / eventBlocks), e.LAeq, 0.001);
    // The tone reads what the meter read of it: its Fast level's maximum.
    for (std::size_t i = 50; i < 79; ++i)
        EXPECT_NEAR(leqs[i], e.maximum, 0.001) << i;
    EXPECT_NEAR(e.maximum, 90.0, 0.05);

    // Marker 3 after 19 s: an instant, with 5 s of sound either side.
    const formats::MeasurementEvent& m = events[1];
    EXPECT_EQ(m.number, 2);
    EXPECT_EQ(m.trigger, "marker");
    EXPECT_EQ(m.detail, "marker 3");
    EXPECT_NEAR(m.start_s, 19.0, 1e-9);
    EXPECT_EQ(m.duration_s, 0.0);
    EXPECT_NEAR(m.clipStart_s, 14.0, 1e-9);
    EXPECT_NEAR(m.clipSeconds, 10.0, 1e-9);
    EXPECT_EQ(Frames(program / m.clip), 441000);
    EXPECT_LT(m.maximum, 10.0) << "silence";
}

// A clip that cannot be written (the disk full: the meter's files may not
// grow past 1 MB, a third of the first clip and ten times the data file)
// stops the clips of the test, not the test: both events are listed
// without sound, the second clip is not tried, the user is told once, and
// the data file has every interval that the run without the limit has.
TEST_F(EventClip, AFullDiskStopsTheClipsNotTheMeasurement)
{
    ASSERT_EQ(Meter().exitCode, 0);
    const std::uintmax_t whole = std::filesystem::file_size(program / "tempdata.tvk");
    std::filesystem::remove_all(root);
    SetUp();

    // 2048 blocks of 512 bytes (sh's unit) or of 1024 (bash's): 1 or 2 MB.
    ProgramResult r = Meter("2048");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<formats::MeasurementEvent> events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].trigger, "level");
    EXPECT_EQ(events[1].trigger, "marker");
    for (const formats::MeasurementEvent& e : events) {
        EXPECT_EQ(e.clip, "");
        EXPECT_EQ(e.clipSeconds, 0.0);
    }
    EXPECT_FALSE(std::filesystem::exists(program / "tempdata-event001.wav")) << "never left in part";
    EXPECT_FALSE(std::filesystem::exists(program / "tempdata-event002.wav"));
    const std::string told = "the clips of test 1's events cannot be written";
    EXPECT_THAT(r.err, HasSubstr(told));
    EXPECT_EQ(r.err.find(told), r.err.rfind(told)) << r.err;
    EXPECT_EQ(std::filesystem::file_size(program / "tempdata.tvk"), whole);
}

}  // namespace
