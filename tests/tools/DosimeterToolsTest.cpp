// The dosimeters of tvk7-analyze and tvkdump --exposure, run as a user would.
#include "formats/JsonValue.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <vector>

namespace {

using Result = ProgramResult;
using formats::JsonValue;

// Runs the built programs on recordings synthesised into a temporary directory and checks what
// they print or write. Sample data goes through Write into a WAV file, Analyze and Dump run the
// tools on it, and Json and Member pick figures out of the printed text. Expected values come from
// the signal itself or from another figure of the same run. Googletest builds a new fixture for
// each test, so nothing is carried from one test to the next.
class DosimeterTools : public ::testing::Test {
protected:
    Result Analyze(const std::string& args) { return RunProgram(TVK7_ANALYZE, args, dir.path()); }
    Result Dump(const std::string& args) { return RunProgram(TVKDUMP, args, dir.path()); }

    // 16-bit counts into a WAV file at 44.1 kHz.
    std::string Write(const std::string& name, const std::vector<double>& counts)
    {
        auto path = dir.path() / name;
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
        // libsndfile takes doubles as -1 to 1 and scales them by default; with that off, 20000 is
        // stored as the count 20000.
        sf_command(f, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
        sf_writef_double(f, counts.data(), static_cast<sf_count_t>(counts.size()));
        // Closing completes the WAV header, so it has to come before a tool reads the file.
        sf_close(f);
        return path.string();
    }

    // A 1 kHz tone, each piece its seconds at its peak counts.
    std::string Tones(const std::string& name, const std::vector<std::pair<double, double>>& pieces)
    {
        std::vector<double> data;
        // The phase starts at 0 in each piece. Whole seconds hold whole cycles of 1 kHz, so such
        // pieces meet at a zero crossing without a click.
        for (auto [seconds, amplitude] : pieces)
            for (int i = 0; i < static_cast<int>(seconds * 44100); ++i)
                data.push_back(std::round(amplitude * std::sin(2 * M_PI * 1000.0 * i / 44100)));
        return Write(name, data);
    }

    static JsonValue Json(const std::string& text)
    {
        std::string error;
        auto v = JsonValue::ParseObject(text, error);
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        // After a parse error the caller gets an empty value and the test goes on.
        EXPECT_TRUE(v) << error << "\n" << text;
        return v ? *v : JsonValue{};
    }

    static const JsonValue& Member(const JsonValue& v, const std::string& key)
    {
        // Static, so that the reference returned for a missing key outlives the call.
        static const JsonValue none;
        const JsonValue* m = v.Find(key);
        EXPECT_TRUE(m) << key;
        return m ? *m : none;
    }

    TempDir dir;
};

// The order matters: results are read back by index, 0 to 3, against a list of names in the same
// order. Four is also the most that one run accepts.
const char* const kFour = "--dosimeter osha-pel --dosimeter niosh --dosimeter iso "
                          "--dosimeter custom:criterion=80,threshold=none,exchange=4,weighting=fast,hours=2,ult=90";

// The same figures over the recording and over the measurement file it made.
TEST_F(DosimeterTools, TheMeasurementFileGivesBackTheRecordingsFigures)
{
    const std::string wav = Tones("day.wav", {{6.0, 20000}, {4.0, 3000}, {5.0, 12000}});
    const std::string tvk = (dir.path() / "day.tvk").string();
    // One run gives both sides of the comparison: the JSON figures taken from the recording, and
    // the file that the dump below works from.
    Result a = Analyze(wav + " --cal 10 --json --tvk " + tvk + " " + kFour);
    ASSERT_EQ(a.exitCode, 0) << a.err;
    Result d = Dump("--exposure " + tvk + " --json " + kFour);
    ASSERT_EQ(d.exitCode, 0) << d.err;
    // Both parsed values are kept in named variables because the item lists below are references
    // taken from them.
    const JsonValue fromRecording = Json(a.out), fromFile = Json(d.out);
    const auto& recorded = Member(fromRecording, "dosimeters").Items();
    const auto& tests = Member(fromFile, "tests").Items();
    ASSERT_EQ(tests.size(), 1u);
    const auto& stored = Member(tests[0], "dosimeters").Items();
    ASSERT_EQ(recorded.size(), 4u);
    ASSERT_EQ(stored.size(), 4u);
    const char* names[] = {"osha-pel", "niosh", "iso", "custom"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Member(recorded[i], "name").AsString(), names[i]);
        for (const char* key : {"dose", "projectedDose", "Lavg", "TWA", "exposure_Pa2h", "ULT_s", "peaks135"})
            EXPECT_NEAR(Member(recorded[i], key).AsNumber(), Member(stored[i], key).AsNumber(), 0.01)
                << names[i] << " " << key;
    }
    // The member has to be there and be null: OSHA's 5 dB exchange rate gives no equal-energy
    // level to state over 8 hours.
    EXPECT_EQ(Member(recorded[0], "LEX8h").type(), JsonValue::Type::Null);
    EXPECT_NEAR(Member(recorded[1], "LEX8h").AsNumber(), Member(stored[1], "LEX8h").AsNumber(), 0.01);
    EXPECT_EQ(Member(recorded[2], "threshold").type(), JsonValue::Type::Null);
    EXPECT_EQ(Member(recorded[3], "weighting").AsString(), "fast");
    EXPECT_EQ(Member(recorded[3], "hours").AsNumber(), 2.0);
    // Only the first 6 s, near 93 dB, are above the upper level of 90 dB.
    EXPECT_EQ(Member(recorded[3], "upperLevel").AsNumber(), 90.0);
    // The other pieces lie 16.5 and 4.4 dB lower, near 76.5 and 88.6 dB. The tolerance leaves room
    // for the fast weighting's lag at the edges.
    EXPECT_NEAR(Member(recorded[3], "ULT_s").AsNumber(), 6.0, 0.3);
}

// ISO's LEX,8h is the run's A-weighted energy spread over 8 hours, and its
// exposure the same energy in Pa²h.
TEST_F(DosimeterTools, DailyExposureLevelIsTheRunsEnergyOverEightHours)
{
    // Two halves 20 dB apart, near 101 and 81 dB, so that the energy mean, about 98 dB, is far
    // from the plain mean of 91 dB.
    const std::string wav = Tones("steady.wav", {{10.0, 16000}, {10.0, 1600}});
    Result a = Analyze(wav + " --cal 20 --json --dosimeter iso");
    ASSERT_EQ(a.exitCode, 0) << a.err;
    const JsonValue v = Json(a.out);
    const double laeq = Member(v, "LAeq").AsNumber();
    const double seconds = Member(v, "duration_s").AsNumber();
    const JsonValue& iso = Member(v, "dosimeters").Items().at(0);
    // 20 s of 28800 s takes off about 31.6 dB, so the result is near 66.5 dB.
    EXPECT_NEAR(Member(iso, "LEX8h").AsNumber(), laeq + 10.0 * std::log10(seconds / 28800.0), 0.01);
    // 4e-10 is the square of the 20 µPa reference pressure. Here that makes about 0.014 Pa²h, and
    // the 0.3 % allowed is about 0.013 dB.
    EXPECT_NEAR(Member(iso, "exposure_Pa2h").AsNumber(), 4e-10 * std::pow(10.0, laeq / 10.0) * seconds / 3600.0,
                4e-10 * std::pow(10.0, laeq / 10.0) * seconds / 3600.0 * 0.003);
    // An exchange rate of exactly 3 dB is not quite the 3.01 dB of doubled energy, which sets the
    // two means about 0.01 dB apart here.
    EXPECT_NEAR(Member(iso, "Lavg").AsNumber(), laeq, 0.05);
}

// Clicks of three sizes, one in an interval each: the counters take those
// whose C-weighted peak passes 135, 137 and 140 dB.
TEST_F(DosimeterTools, PeakCountersCountTheClicksAboveEachLevel)
{
    auto clicks = [](const std::vector<double>& sizes) {
        std::vector<double> data(static_cast<std::size_t>(0.5 * 44100 * (sizes.size() + 1)), 0.0);
        // Click k falls at 0.5 (k + 1) + 0.05 s, the first at 0.55 s: the middle of a tenth-second
        // interval, away from its edges.
        for (std::size_t k = 0; k < sizes.size(); ++k)
            data[static_cast<std::size_t>((0.5 * static_cast<double>(k + 1) + 0.05) * 44100)] = sizes[k];
        return data;
    };
    // One click read at constant 0 sets the constant that makes it 141 dB.
    Result one = Analyze(Write("one.wav", clicks({30000})) + " --cal 0 --json");
    ASSERT_EQ(one.exitCode, 0) << one.err;
    // The constant adds to the level, so a peak read as 89 dB at 0 would need 52 dB to become 141
    // dB.
    const double cal = 141.0 - Member(Json(one.out), "LCpk").AsNumber();
    // 141 dB, 2 dB below (139) and 5 dB below (136); the filters are linear.
    const double big = 30000, mid = 30000 * std::pow(10.0, -2.0 / 20), small = 30000 * std::pow(10.0, -5.0 / 20);
    const std::string wav = Write("clicks.wav", clicks({big, mid, small, small, mid, small, big, mid, small}));
    char calText[32];
    std::snprintf(calText, sizeof calText, "%.4f", cal);
    Result r = Analyze(wav + " --json --dosimeter niosh --cal " + calText);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const JsonValue v = Json(r.out);
    const JsonValue& niosh = Member(v, "dosimeters").Items().at(0);
    // The counters overlap: all nine clicks pass 135 dB, the two big and three middle ones pass
    // 137 dB, and the two big ones pass 140 dB.
    EXPECT_EQ(Member(niosh, "peaks135").AsNumber(), 9);
    EXPECT_EQ(Member(niosh, "peaks137").AsNumber(), 5);
    EXPECT_EQ(Member(niosh, "peaks140").AsNumber(), 2);
}

TEST_F(DosimeterTools, WithoutADosimeterTheRunsOwnRuleIsDosimeterOne)
{
    const std::string wav = Tones("tone.wav", {{3.0, 20000}});
    // The tone is near 103 dB, well above the threshold, so the doses compared below are not both
    // zero.
    Result a = Analyze(wav + " --cal 20 --json --criterion 90 --exchange-rate 4 --threshold 70");
    ASSERT_EQ(a.exitCode, 0) << a.err;
    const JsonValue v = Json(a.out);
    const auto& all = Member(v, "dosimeters").Items();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(Member(all[0], "name").AsString(), "meter");
    EXPECT_EQ(Member(all[0], "criterion").AsNumber(), 90);
    EXPECT_EQ(Member(all[0], "exchangeRate").AsNumber(), 4);
    EXPECT_EQ(Member(all[0], "weighting").AsString(), "leq");
    // The CSV's dose columns and dosimeter 1 count the same.
    EXPECT_NEAR(Member(all[0], "dose").AsNumber(), Member(v, "dose").AsNumber(), 1e-4);
    EXPECT_NEAR(Member(all[0], "Lavg").AsNumber(), Member(v, "Lavg").AsNumber(), 0.01);
    Result text = Analyze(wav + " --cal 20 --dosimeter acgih");
    EXPECT_NE(text.out.find("Dosimeter 1    acgih: criterion 85 dB for 8 h, threshold 80 dB, exchange rate 3 dB, slow"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("LEX,8h "), std::string::npos) << text.out;
}

TEST_F(DosimeterTools, BadDosimetersAreRefusedWithOneLine)
{
    const std::string wav = Tones("tone.wav", {{1.0, 20000}});
    const std::string tvkFile = (dir.path() / "t.tvk").string(), bad = (dir.path() / "bad.txt").string();
    Result tvk = Analyze(wav + " --tvk " + tvkFile);
    ASSERT_EQ(tvk.exitCode, 0) << tvk.err;
    std::ofstream(bad) << "tvk7 dosimeters 1\nniosh\nloud\niso\n";
    const struct {
        bool analyze;
        std::string args;
        // 2 for a command line that is wrong in itself, 1 for a dosimeter file that is bad or
        // cannot be read.
        int code;
        const char* says;
    } cases[] = {
        {true, wav + " --dosimeter osha", 2, "--dosimeter: \"osha\": no such dosimeter"},
        {true, wav + " --dosimeter niosh:criterion=150", 2, "the criterion is 60 to 140 dB"},
        {true, wav + " --dosimeter iso:exchange=2", 2, "3, 4, 5 or 6"},
        {true, wav + " --dosimeter iso --dosimeter iso --dosimeter iso --dosimeter iso --dosimeter iso", 2,
         "four dosimeters at most"},
        {false, "--exposure " + tvkFile + " --dosimeter nosh", 2, "no such dosimeter"},
        {false, tvkFile + " --dosimeter niosh", 2, "go with --exposure"},
        {false, "--exposure " + tvkFile + " --dosimeters " + bad, 1, "line 3: \"loud\": no such dosimeter"},
        {false, "--exposure " + tvkFile + " --dosimeters " + bad + ".not", 1, "bad.txt.not: cannot be read"},
        {false, "--exposure " + tvkFile + " --csv", 2, "not CSV"},
    };
    for (const auto& c : cases) {
        Result r = c.analyze ? Analyze(c.args) : Dump(c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
        // A command line error prints its message and one more line; a file error prints its
        // message alone.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.code == 2 ? 2 : 1) << r.err;
    }
}

}  // namespace
