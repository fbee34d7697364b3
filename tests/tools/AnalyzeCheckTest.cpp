// tvk7-analyze --check-against: a calibrator recording read with the
// constant in use, the difference said, the constant left alone.
#include "formats/JsonValue.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Each test gets its own temporary folder, which holds the recordings it makes and the files the
// program's output is caught in. Number() reads the figures back out of the --json output.
class AnalyzeCheck : public ::testing::Test {
protected:
    // The arguments go to the shell as one unquoted string, so a path with a space in it would be
    // split in two.
    ProgramResult Run(const std::string& args) { return RunProgram(TVK7_ANALYZE, args, dir.path()); }

    // A 1 kHz tone in 16-bit counts whose amplitude is `amplitude` until
    // `stepAt` seconds and `amplitude * 10^(stepDb/20)` after.
    std::string Tone(const std::string& name, double seconds, double amplitude, double stepAt = 1e9,
                     double stepDb = 0.0)
    {
        const int rate = 44100;
        std::vector<short> data(static_cast<std::size_t>(seconds * rate));
        for (std::size_t i = 0; i < data.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            // The default stepAt of 1e9 seconds lies past the end of these recordings, so the tone
            // stays level. With 10000 counts and a step of 0.3 dB the second part has 10000 *
            // 10^0.015, about 10351 counts. The result must stay within 32767 to fit a short.
            const double a = t < stepAt ? amplitude : amplitude * std::pow(10.0, stepDb / 20.0);
            data[i] = static_cast<short>(std::lround(a * std::sin(2 * M_PI * 1000.0 * t)));
        }
        const std::string path = (dir.path() / name).string();
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        EXPECT_NE(f, nullptr);
        sf_writef_short(f, data.data(), static_cast<sf_count_t>(data.size()));
        sf_close(f);
        return path;
    }

    static double Number(const std::string& json, const char* name)
    {
        std::string error;
        std::optional<formats::JsonValue> v = formats::JsonValue::ParseObject(json, error);
        // EXPECT and not ASSERT, since ASSERT needs a function that returns void. On a failure the
        // NAN returned below also fails the caller's EXPECT_NEAR, as no comparison with NAN holds.
        EXPECT_TRUE(v) << error << "\n" << json;
        const formats::JsonValue* member = v ? v->Find(name) : nullptr;
        EXPECT_TRUE(member) << name << "\n" << json;
        return member ? member->AsNumber() : NAN;
    }

    TempDir dir;
};

TEST_F(AnalyzeCheck, TheDifferenceIsTheConstantInUseLessTheOneTheCalibratorGives)
{
    const std::string wav = Tone("cal.wav", 3.0, 10000);
    // The same recording gives the constant and is then checked with it, so the difference must
    // come out as zero but for rounding.
    ProgramResult calibrated = Run("--check-against " + wav + ":94 --cal-from " + wav + ":94 --json");
    ASSERT_EQ(calibrated.exitCode, 0) << calibrated.err;
    const double right = Number(calibrated.out, "cal");
    EXPECT_NEAR(Number(calibrated.out, "difference"), 0.0, 1e-4) << "calibrated on itself";
    const struct {
        double offset;
        double calibrator;
    } cases[] = {{0.3, 94.0}, {-0.7, 94.0}, {2.0, 114.0}};
    for (const auto& c : cases) {
        char cal[32];
        // A calibrator of 114 dB on the same recording needs a constant 20 dB higher than one of
        // 94 dB. The last case thus passes right + 2 + 20, and the tone that read 94 reads 116,
        // which is 2 dB over. Four decimals round by at most 0.00005, well inside the 2e-4
        // allowed.
        std::snprintf(cal, sizeof cal, "%.4f", right + c.offset + (c.calibrator - 94.0));
        ProgramResult r =
            Run("--check-against " + wav + ":" + std::to_string(int(c.calibrator)) + " --cal " + cal + " --json");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NEAR(Number(r.out, "difference"), c.offset, 2e-4) << c.offset;
        EXPECT_NEAR(Number(r.out, "reading"), c.calibrator + c.offset, 2e-4) << c.offset;
        // Compared with the rounded text that was passed, not with the sum before rounding.
        EXPECT_NEAR(Number(r.out, "cal"), std::atof(cal), 1e-4) << "the constant is left as it is";
        EXPECT_EQ(Number(r.out, "calibrator"), c.calibrator);
    }
    // Without a level after the file name the calibrator counts as 94 dB. The constant 17 is
    // arbitrary here, because the test looks at the wording and not at the reading.
    ProgramResult text = Run("--check-against " + wav + " --cal 17");
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("the 94.0 dB calibrator reads"), std::string::npos) << text.out;
}

TEST_F(AnalyzeCheck, AnUnsteadyCalibratorIsRefused)
{
    // 0.3 dB up half-way: within the steady part's 0.5 dB, beyond 0.1 dB.
    const std::string wav = Tone("unsteady.wav", 4.0, 10000, 2.0, 0.3);
    // A recording that is refused gives exit code 1 and nothing on standard output, so no figure
    // can be mistaken for a result.
    ProgramResult r = Run("--check-against " + wav);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("unsteady"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    // 0.05 dB is steady enough.
    ProgramResult steady = Run("--check-against " + Tone("steady.wav", 4.0, 10000, 2.0, 0.05));
    EXPECT_EQ(steady.exitCode, 0) << steady.err;
}

TEST_F(AnalyzeCheck, CommandLinesThatCannotMakeACheckAreRefused)
{
    const std::string wav = Tone("cal.wav", 2.0, 10000);
    // The recording itself is good, so the refusal must come from the command line: a level of 140
    // or 79.9 dB, an input beside the check, or a CSV output with it. These give exit code 2,
    // unlike the 1 of an unsteady recording.
    for (const std::string& args : {"--check-against " + wav + ":140", "--check-against " + wav + ":79.9",
                                    "in.wav --check-against " + wav, "--check-against " + wav + " --csv out.csv"}) {
        ProgramResult r = Run(args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_FALSE(r.err.empty()) << args;
    }
}

}  // namespace
