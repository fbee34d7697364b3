// Runs the tvk7-tone program as a user would and reads what it wrote with
// libsndfile.
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A recording as libsndfile reads it back.
struct Recording {
    bool opened = false;
    SF_INFO info{};
    std::vector<short> samples;
};

Recording Read(const fs::path& path)
{
    Recording r;
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &r.info);
    if (!f)
        return r;
    r.opened = true;
    r.samples.resize(static_cast<std::size_t>(r.info.frames * r.info.channels));
    r.samples.resize(static_cast<std::size_t>(sf_read_short(f, r.samples.data(), sf_count_t(r.samples.size()))));
    sf_close(f);
    return r;
}

std::vector<std::string> Listing(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The program under a file size limit of 64 blocks, its writes past that
// failing (the shell's signal for them ignored) instead of ending it.
const char* const kLimited = "trap '' XFSZ; ulimit -f 64; " TVK7_TONE;

class Tvk7Tone : public ::testing::Test {
protected:
    ProgramResult Run(const std::string& args) { return RunProgram(TVK7_TONE, args, dir.path()); }
    std::string Path(const std::string& name) const { return (dir.path() / name).string(); }

    TempDir dir;
};

// The file holds the sine the command line asks for: its rate, its length,
// every sample on the curve, and measured independently of the formula,
// its frequency (the crossings of its offset), its level and its offset.
TEST_F(Tvk7Tone, WritesTheAskedSineAsSixteenBitMonoWav)
{
    const struct {
        const char* name;
        std::string args;
        double hz, amplitude, seconds, dc;
        int rate;
    } cases[] = {
        {"the defaults", "1000", 1000, 10000, 30, 0, 44100},
        {"a low band at another rate", "31.5 --amplitude 20000 --seconds 2 --rate 48000", 31.5, 20000, 2, 0, 48000},
        {"near half the rate, on an offset", "7000.5 --amplitude=500 --seconds=1.5 --rate=16000 --dc=-1200", 7000.5,
         500, 1.5, -1200, 16000},
        {"a fraction of a period's samples", "997 --seconds 0.0123", 997, 10000, 0.0123, 0, 44100},
        {"silence", "440 --amplitude 0 --seconds 0.25", 440, 0, 0.25, 0, 44100},
        {"no samples at all", "440 --seconds 0", 440, 10000, 0, 0, 44100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = Path("tone.wav");
        ProgramResult r = Run(out + " " + c.args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        Recording rec = Read(out);
        ASSERT_TRUE(rec.opened) << sf_strerror(nullptr);
        EXPECT_EQ(rec.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        EXPECT_EQ(rec.info.channels, 1);
        EXPECT_EQ(rec.info.samplerate, c.rate);
        const auto frames = static_cast<std::size_t>(std::llround(c.seconds * c.rate));
        ASSERT_EQ(rec.samples.size(), frames);

        int offCurve = 0;
        for (std::size_t i = 0; i < frames; ++i) {
            const double want =
                c.dc + c.amplitude * std::sin(2 * std::numbers::pi * c.hz * static_cast<double>(i) / c.rate);
            offCurve += std::fabs(rec.samples[i] - want) > 0.5 + 1e-6;
        }
        EXPECT_EQ(offCurve, 0) << "samples more than rounding off the sine";

        if (c.amplitude == 0 || c.seconds < 1)
            continue;
        double sum = 0, squares = 0;
        int peak = 0, crossings = 0;
        for (std::size_t i = 0; i < frames; ++i) {
            const double v = rec.samples[i] - c.dc;
            sum += v;
            squares += v * v;
            peak = std::max(peak, static_cast<int>(std::fabs(v)));
            crossings += i > 0 && rec.samples[i - 1] - c.dc < 0 && v >= 0;
        }
        EXPECT_NEAR(sum / double(frames), 0.0, c.amplitude * 1e-3) << "the offset";
        EXPECT_NEAR(std::sqrt(squares / double(frames)), c.amplitude / std::sqrt(2.0), c.amplitude * 1e-3);
        EXPECT_LE(peak, c.amplitude);
        EXPECT_GE(peak, c.amplitude - 1);
        EXPECT_NEAR(crossings, c.hz * c.seconds, 1.0) << "rising crossings, one a period";
    }
}

// Rounded to 16 bits: what goes past full scale is held at it.
TEST_F(Tvk7Tone, PeaksPastFullScaleAreClipped)
{
    ProgramResult r = Run(Path("hot.wav") + " 1000 --amplitude 32767 --dc 1000 --seconds 0.5");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Recording rec = Read(Path("hot.wav"));
    ASSERT_EQ(rec.samples.size(), 22050u);
    auto [low, high] = std::minmax_element(rec.samples.begin(), rec.samples.end());
    EXPECT_EQ(*high, 32767);
    EXPECT_EQ(*low, 1000 - 32767);
    EXPECT_GT(std::count(rec.samples.begin(), rec.samples.end(), short(32767)), 500) << "held at full scale";
}

TEST_F(Tvk7Tone, HelpAndVersion)
{
    ProgramResult help = Run("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    ASSERT_FALSE(Lines(help.out).empty());
    EXPECT_EQ(Lines(help.out)[0].rfind("usage: tvk7-tone OUTPUT.wav HZ", 0), 0u) << help.out;
    for (const char* option : {"--amplitude", "--seconds", "--dc", "--rate", "--help", "--version", "Exit status"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    ProgramResult version = Run("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "tvk7-tone (TVK-7 for Linux) " TVK_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

// A command-line error is one line and a hint to --help, exit 2, and
// nothing is written: a file already at the output keeps its bytes.
TEST_F(Tvk7Tone, CommandLineErrorsWriteNothing)
{
    const std::string out = Path("out.wav");
    std::ofstream(out) << "an older file";
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {"", "an output file and a frequency are needed"},
        {out, "an output file and a frequency are needed"},
        {out + " 1000 2000", "an output file and a frequency are needed"},
        {out + " 0", "\"0\" is not a frequency below half the rate"},
        {out + " -5", "unknown option -5"},
        {out + " 22050", "\"22050\" is not a frequency below half the rate"},
        {out + " 4000 --rate 8000", "\"4000\" is not a frequency below half the rate"},
        {out + " 22050.1 --rate 44100.4", "\"22050.1\" is not a frequency below half the rate"},
        {out + " 1e3", "\"1e3\" is not a frequency below half the rate"},
        {out + " loud", "\"loud\" is not a frequency below half the rate"},
        {out + " 1000 --amplitude=-1", "--amplitude: -1"},
        {out + " 1000 --amplitude 32768", "--amplitude: 32768"},
        {out + " 1000 --amplitude", "--amplitude needs a value"},
        {out + " 1000 --amplitude 0x10", "--amplitude: \"0x10\" is not a decimal number"},
        {out + " 1000 --dc=-32769", "--dc: -32769"},
        {out + " 1000 --seconds=-1", "--seconds: -1"},
        {out + " 1000 --seconds 36001", "--seconds: 36001"},
        {out + " 1000 --rate 999", "--rate: 999"},
        {out + " 1000 --rate 384001", "--rate: 384001"},
        {out + " 1000 --level 3", "unknown option --level"},
        {out + " 1000 --help=yes", "--help"},
        {out + " 1000 --version=2", "--version"},
        // More than the 4 GiB a WAV file's sizes can tell.
        {out + " 1000 --seconds 36000 --rate 96000", "too long for a WAV file"},
    };
    for (const auto& c : cases) {
        // Under a small file size limit: a tone that ought to be refused
        // cannot fill the disk instead.
        ProgramResult r = RunProgram(kLimited, c.args, dir.path());
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        std::vector<std::string> lines = Lines(r.err);
        ASSERT_EQ(lines.size(), 2u) << c.args << "\n" << r.err;
        EXPECT_EQ(lines[0].rfind("tvk7-tone: " + c.message, 0), 0u) << c.args << "\n" << lines[0];
        EXPECT_EQ(lines[1], "Try 'tvk7-tone --help' for more information.");
    }
    EXPECT_EQ(Slurp(out), "an older file");
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"out.wav", "stderr", "stdout"}));
}

// A file that cannot be written is one line and exit 1, and leaves nothing.
TEST_F(Tvk7Tone, AnOutputThatCannotBeWrittenFailsWithOneLine)
{
    fs::create_directory(Path("folder"));
    const struct {
        std::string target;
        std::string message;
    } cases[] = {
        {Path("no/dir/x.wav"), Path("no/dir/x.wav") + ": cannot be created: no such directory"},
        {Path("folder"), Path("folder") + ": is a directory"},
        {"/dev/full", "/dev/full: "},
    };
    for (const auto& c : cases) {
        ProgramResult r = Run(c.target + " 1000 --seconds 1");
        EXPECT_EQ(r.exitCode, 1) << c.target;
        EXPECT_EQ(r.out, "");
        std::vector<std::string> lines = Lines(r.err);
        ASSERT_EQ(lines.size(), 1u) << r.err;
        EXPECT_EQ(lines[0].rfind("tvk7-tone: " + c.message, 0), 0u) << lines[0];
    }
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"folder", "stderr", "stdout"}));
    EXPECT_TRUE(fs::is_empty(Path("folder")));
}

// The tone replaces an older file only when it is whole: a write that fails
// part way (here at the shell's file size limit) leaves the old one as it
// was and no part of the new one.
TEST_F(Tvk7Tone, AFailedWriteKeepsTheOlderFile)
{
    const std::string out = Path("tone.wav");
    ASSERT_EQ(Run(out + " 500 --seconds 0.1").exitCode, 0);
    const std::string before = Slurp(out);
    ProgramResult r = RunProgram(kLimited, out + " 1000 --seconds 10", dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tvk7-tone: " + out + ": write failed\n");
    EXPECT_TRUE(Slurp(out) == before) << "the older file changed";
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"stderr", "stdout", "tone.wav"}));
}

// A whole new tone replaces a longer older file entirely.
TEST_F(Tvk7Tone, ANewToneReplacesAnOlderFileWhole)
{
    const std::string out = Path("tone.wav");
    ASSERT_EQ(Run(out + " 500 --seconds 3").exitCode, 0);
    ProgramResult r = Run(out + " 2000 --seconds 0.5 --rate 8000");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Recording rec = Read(out);
    EXPECT_EQ(rec.info.samplerate, 8000);
    EXPECT_EQ(rec.samples.size(), 4000u);
    EXPECT_EQ(fs::file_size(out), 44u + 2 * 4000u) << "the header and the samples, nothing of the older file";
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"stderr", "stdout", "tone.wav"}));
}

// "-" is standard output, and a pipe gets a whole file too.
TEST_F(Tvk7Tone, StandardOutputThroughAPipe)
{
    std::FILE* pipe = ::popen(TVK7_TONE " - 1000 --seconds 0.5 --rate 8000", "r");
    ASSERT_NE(pipe, nullptr);
    std::string bytes;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        bytes.append(buffer, n);
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ofstream(Path("piped.wav"), std::ios::binary) << bytes;
    Recording rec = Read(Path("piped.wav"));
    ASSERT_TRUE(rec.opened) << sf_strerror(nullptr);
    EXPECT_EQ(rec.info.samplerate, 8000);
    EXPECT_EQ(rec.samples.size(), 4000u);
    EXPECT_FALSE(fs::exists("-"));
}

}  // namespace
