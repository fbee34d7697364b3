// tvk7-analyze over recordings made through a measurement microphone.
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <vector>

namespace {

// The tests run the built program on tones made here and compare its output with and without a
// microphone file. Tones, microphone files and caught output share one temporary folder per test.
class AnalyzeMic : public ::testing::Test {
protected:
    ProgramResult Run(const std::string& args) { return RunProgram(TVK7_ANALYZE, args, dir.path()); }

    // Three seconds of a sine of 8000 counts, 16-bit.
    std::string Tone(double hz)
    {
        // The name keeps the whole hertz alone, so 250.0 gives tone250.wav. Two tones that differ
        // by less than 1 Hz could overwrite each other.
        auto path = dir.path() / ("tone" + std::to_string(static_cast<int>(hz)) + ".wav");
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        EXPECT_NE(f, nullptr);
        std::vector<short> s(3 * 44100);
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<short>(std::lround(8000.0 * std::sin(2.0 * std::numbers::pi * hz * i / 44100.0)));
        sf_writef_short(f, s.data(), static_cast<sf_count_t>(s.size()));
        sf_close(f);
        return path.string();
    }
    std::string File(const std::string& name, const std::string& text)
    {
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the program is started. A second call with the same name replaces the file.
        std::ofstream(dir.path() / name) << text;
        return (dir.path() / name).string();
    }
    // A number of the JSON summary, by its key.
    static double Number(const std::string& json, const std::string& key)
    {
        // The quotes keep the key 250 from matching inside a longer one such as 1250. The first
        // match in the text counts.
        auto at = json.find("\"" + key + "\":");
        EXPECT_NE(at, std::string::npos) << key << " in " << json;
        // The 3 skips the two quotes and the colon: for the key 1000 the number is read from 7
        // characters after the match. A missing key gives NAN, which fails a later EXPECT_NEAR
        // too.
        return at == std::string::npos ? NAN : std::strtod(json.c_str() + at + key.size() + 3, nullptr);
    }

    TempDir dir;
};

TEST_F(AnalyzeMic, AMicrophonesFileChangesTheBandsAsItSays)
{
    const std::string shelf = File("shelf.txt",
                                   "* +6 dB above 5 kHz\n\"Sens Factor =+1dB\"\n20 0\n4500 0\n"
                                   "5000 6\n20000 6\n");
    // What the file says the microphone adds is taken off. At 250 and 1000 Hz the shelf is 0 dB,
    // which leaves -1 dB for the Sens Factor; at 8000 Hz it is -6 - 1 = -7 dB.
    const struct {
        double hz;
        const char* band;
        double change;  // dB: the shelf's inverse and the Sens Factor taken off
    } cases[] = {{1000.0, "1000", -1.0}, {250.0, "250", -1.0}, {8000.0, "8000", -7.0}};
    // Both runs read the same tone, so its level and the calibration cancel out and the correction
    // remains. A pure tone has nearly all its energy in one band, so LZeq moves by the same amount
    // as that band.
    for (const auto& c : cases) {
        const std::string tone = Tone(c.hz);
        ProgramResult plain = Run(tone + " --json");
        ProgramResult corrected = Run(tone + " --json --mic " + shelf);
        ASSERT_EQ(plain.exitCode, 0) << plain.err;
        ASSERT_EQ(corrected.exitCode, 0) << corrected.err;
        EXPECT_NEAR(Number(corrected.out, c.band) - Number(plain.out, c.band), c.change, 0.1) << c.hz << " Hz";
        EXPECT_NEAR(Number(corrected.out, "LZeq") - Number(plain.out, "LZeq"), c.change, 0.1) << c.hz << " Hz";
    }
}

TEST_F(AnalyzeMic, AMalformedFileIsRefusedWithItsLine)
{
    const std::string tone = Tone(1000.0);
    // Each error begins with the number of the line at fault: 500 Hz after 1000 Hz stands on the
    // third line, hence :3:.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"* no numbers\n", ":1: no frequency and dB lines in the file\n"},
        {"20 0\n1000 1\n500 2\n", ":3: the frequencies do not rise (500 Hz after 1000 Hz)\n"},
        {"20 0\ntwenty 1\n", ":2: cannot read \"twenty 1\" as a frequency in Hz and a deviation in dB\n"},
    };
    for (const auto& c : cases) {
        const std::string mic = File("mic.txt", c.text);
        ProgramResult r = Run(tone + " --mic " + mic);
        EXPECT_EQ(r.exitCode, 1) << c.text;
        // The whole of standard error is compared, the path and the final newline included, so a
        // further warning would fail the test as well.
        EXPECT_EQ(r.err, "tvk7-analyze: " + mic + c.error);
        EXPECT_EQ(r.out, "");
    }
    // No test writes none.txt, so this is the case of a file that cannot be opened, which has no
    // line number to give.
    ProgramResult r = Run(tone + " --mic " + (dir.path() / "none.txt").string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, ::testing::HasSubstr("none.txt: cannot be read"));
}

}  // namespace
