// Runs the tvk7-analyze program as a user would, over recordings made here.
#include "formats/JsonValue.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "storage/SettingsFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Result = ProgramResult;

// Makes recordings whose levels can be worked out by hand, runs the analyser on them in a child
// process, and checks its exit code, both output streams and the files it writes. A test usually
// goes from samples to a WAV file, then to a command line, and then reads the JSON summary, the
// CSV table or the measurement file back. Expected levels come from the amplitude in counts plus
// the calibration constant, with 42.8 dB as the default. Recordings, outputs and the captured
// streams share one temporary folder per test, which is why some tests count its entries. Later
// tests cover damaged recordings, calibration sources, refused command lines and the protection of
// existing files.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // The newline that ends the text gives no extra empty element, so a table of 12 lines gives
    // exactly 12 entries.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Holds the temporary folder and the helpers that write recordings, run the program and read its
// JSON. The helpers use EXPECT, so a failure inside one is recorded and the test goes on.
class Tvk7Analyze : public ::testing::Test {
protected:
    Result Run(const std::string& args) { return RunProgram(TVK7_ANALYZE, args, dir.path()); }

    // Samples (1.0 full scale) into a file, interleaved when channels > 1.
    std::string Write(const std::string& name, const std::vector<double>& data, int rate = 44100, int channels = 1,
                      int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16)
    {
        auto path = dir.path() / name;
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = format;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
        // With normalisation off, the doubles are stored as they stand: a 16-bit file takes 10000
        // as 10000 counts, while a float file takes 1.0 as full scale. Left on, the 16-bit values
        // would be scaled up as fractions of full scale.
        sf_command(f, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
        // The library counts frames here, not values, so interleaved data is divided by the number
        // of channels. Its size must be a whole multiple of that number.
        sf_writef_double(f, data.data(), static_cast<sf_count_t>(data.size() / static_cast<std::size_t>(channels)));
        sf_close(f);
        return path.string();
    }

    // A 1 kHz tone of the given amplitude in counts; on the last channel of
    // a multi-channel file, the others silent.
    std::string Tone(const std::string& name, double seconds, double amplitude, int rate = 44100, int channels = 1,
                     int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16, double hz = 1000.0)
    {
        auto frames = static_cast<std::size_t>(seconds * rate);
        const auto c = static_cast<std::size_t>(channels);
        // The amplitude is given in counts for every format. A 16-bit file stores it unchanged,
        // and the others divide by 32768, so 65536 counts become 2.0 in a float file.
        const double scale = (format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 ? 1.0 : 1.0 / 32768;
        // The vector starts at zero, which is what makes the other channels silent. For two
        // channels the loop fills indices 1, 3, 5 and so on.
        std::vector<double> data(frames * c);
        for (std::size_t i = 0; i < frames; ++i)
            data[i * c + c - 1] = std::round(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate)) *
                (scale == 1.0 ? 1.0 : scale);
        return Write(name, data, rate, channels, format);
    }

    // Finds a number by searching the text for the quoted key and its colon, without parsing the
    // nesting. The first match wins, so a key that occurs both at the top and in a nested object
    // gives whichever comes first. It also reaches keys such as "1000" inside bandEq directly.
    static double JsonNumber(const std::string& json, const std::string& key)
    {
        auto at = json.find("\"" + key + "\":");
        EXPECT_NE(at, std::string::npos) << key;
        // The 3 skips the two quotes and the colon around the key. A missing key gives NAN, which
        // also fails any EXPECT_NEAR it is passed to.
        return at == std::string::npos ? NAN : std::strtod(json.c_str() + at + key.size() + 3, nullptr);
    }

    // Parses the whole summary, so malformed JSON fails the test with the parser's message and the
    // text. A default value is returned then, in place of dereferencing an empty result.
    static formats::JsonValue Json(const std::string& text)
    {
        std::string error;
        auto v = formats::JsonValue::ParseObject(text, error);
        EXPECT_TRUE(v) << error << "\n" << text;
        return v ? *v : formats::JsonValue{};
    }

    std::string Path(const std::string& name) const { return (dir.path() / name).string(); }

    TempDir dir;
};

TEST_F(Tvk7Analyze, JsonSummaryOfAToneWithTheSettingsUsed)
{
    // 10 000 counts of 1 kHz at calibration 42.8: 77.0 + 42.8 dB unweighted.
    std::string wav = Tone("tone.wav", 3.0, 10000);
    Result r = Run(wav + " --json");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    formats::JsonValue j = Json(r.out);
    for (const char* key : {"input",         "cal",       "calSource",     "channel",        "channels",
                            "sampleRate",    "resampled", "exchangeRate",  "criterion",      "threshold",
                            "duration_s",    "intervals", "overIntervals", "underIntervals", "nonFiniteSamples",
                            "LAeq",          "LCeq",      "LZeq",          "LAFmax",         "LAFmin",
                            "LASmax",        "LApk",      "LCpk",          "LZpk",           "dose",
                            "projectedDose", "Lavg",      "TWA",           "exposure_Pa2h",  "L10",
                            "L50",           "L90",       "bandEq",        "lastInterval"})
        EXPECT_NE(j.Find(key), nullptr) << key;
    // The last interval's extremes over its blocks: a steady tone's (Slow,
    // from rest, still 0.2 dB short of it after 3 s).
    for (const char* key : {"LAFmax", "LAFmin"})
        EXPECT_NEAR(j.Find("lastInterval")->Find(key)->AsNumber(), 77.0 + 42.8, 0.1) << key;
    // Slow weighting has a time constant of 1 s, so after 3 s from rest it has reached 1 - exp(-3)
    // = 0.950 of the energy, which is 0.22 dB below the steady level.
    EXPECT_NEAR(j.Find("lastInterval")->Find("LASmax")->AsNumber(),
                77.0 + 42.8 + 10.0 * std::log10(1.0 - std::exp(-3.0)), 0.05);
    // The peak of a sine of 10000 counts is 20 log10(10000) = 80 dB, 3 dB above its RMS level. C
    // weighting is practically flat at 1 kHz, so both peaks agree.
    for (const char* key : {"LCpeak", "LZpeak"})
        EXPECT_NEAR(j.Find("lastInterval")->Find(key)->AsNumber(), 80.0 + 42.8, 0.1) << key;
    for (const char* band : {"31.5", "63", "125", "250", "500", "1000", "2000", "4000", "8000"})
        EXPECT_NE(j.Find("bandEq")->Find(band), nullptr) << band;
    EXPECT_EQ(j.Find("input")->AsString(), wav);
    EXPECT_EQ(j.Find("calSource")->AsString(), "default");
    // Both searches must stop at the same place, so the first "cal" in the text is followed by
    // exactly 42.8 and a comma. A value printed with extra digits from binary rounding would fail,
    // though it would parse to nearly the same number.
    EXPECT_EQ(r.out.find("\"cal\":42.8,"), r.out.find("\"cal\":")) << "the constant as it was given";
    EXPECT_EQ(j.Find("sampleRate")->AsNumber(), 44100);
    EXPECT_FALSE(j.Find("resampled")->AsBool());
    EXPECT_EQ(j.Find("exchangeRate")->AsNumber(), 5);
    EXPECT_EQ(j.Find("criterion")->AsNumber(), 85);
    EXPECT_EQ(j.Find("threshold")->AsNumber(), 80);
    // 3 s at 44100 Hz is 132300 samples, or 30 intervals of 4410.
    EXPECT_EQ(j.Find("intervals")->AsNumber(), 30);
    EXPECT_EQ(j.Find("overIntervals")->AsNumber(), 0);
    EXPECT_DOUBLE_EQ(j.Find("duration_s")->AsNumber(), 3.0);
    EXPECT_NEAR(JsonNumber(r.out, "LZeq"), 77.0 + 42.8, 0.1);
    EXPECT_NEAR(JsonNumber(r.out, "LAeq"), 77.0 + 42.8, 0.1);  // A is flat at 1 kHz
    EXPECT_NEAR(JsonNumber(r.out, "LZpk"), 80.0 + 42.8, 0.1);
    EXPECT_NEAR(JsonNumber(r.out, "L50"), 77.0 + 42.8, 0.15);
    EXPECT_NEAR(JsonNumber(r.out, "1000"), 77.0 + 42.8, 0.1);  // a band reads the tone's own level
    // For a steady level above the threshold the average is the same at any exchange rate, so the
    // 5 dB average must match the energy average.
    EXPECT_NEAR(JsonNumber(r.out, "Lavg"), JsonNumber(r.out, "LAeq"), 0.05);
    // 3 s normalised to 8 hours at the 5 dB exchange rate.
    EXPECT_NEAR(JsonNumber(r.out, "TWA"), JsonNumber(r.out, "Lavg") + 16.61 * std::log10(3.0 / 28800.0), 0.01);
    EXPECT_EQ(r.err, "");
}

TEST_F(Tvk7Analyze, TextSummarySaysTheSettingsAndNamesLavgAndTWA)
{
    // The tone is on channel 1 of two, the channel asked for. The command line also mixes values
    // after a space with one after an equals sign.
    Result r = Run(Tone("tone.wav", 1.0, 10000, 44100, 2) + " --channel 1 --cal=40 --exchange-rate 3");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    // The lines up to index 3 are read below, so a shorter output must stop the test here.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], "                 44100 Hz; channel 1 of 2");
    EXPECT_EQ(lines[2], "  Calibration    40.00 dB (--cal)");
    EXPECT_EQ(lines[3], "  Dose rule      criterion 85 dB, threshold 80 dB, exchange rate 3 dB");
    EXPECT_NE(r.out.find("  Lavg "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  TWA "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("dB (8 h)"), std::string::npos) << r.out;
}

// LAF max is taken at every 10 ms block, so a 20 ms burst reads the same
// wherever it falls in its 100 ms interval.
TEST_F(Tvk7Analyze, BurstMaximumDoesNotDependOnWhereTheBurstFalls)
{
    std::vector<double> maxima;
    for (int offsetMs : {0, 15, 35, 55, 80}) {
        std::vector<double> samples(44100 * 2, 0);
        // The burst starts after one second of silence, so the weighting begins from rest. The
        // offsets of 15, 35 and 55 ms fall in the middle of a 10 ms block, and 80 ms ends the
        // burst exactly at the end of its interval.
        std::size_t start = 44100 + static_cast<std::size_t>(offsetMs) * 441 / 10;
        for (std::size_t i = 0; i < 882; ++i)
            samples[start + i] = std::round(20000 * std::sin(2 * M_PI * 1000.0 * i / 44100));
        Result r = Run(Write("burst.wav", samples) + " --json");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        maxima.push_back(JsonNumber(r.out, "LAFmax"));
    }
    auto [low, high] = std::minmax_element(maxima.begin(), maxima.end());
    EXPECT_LT(*high - *low, 0.25) << *low << " to " << *high;
    // 20 ms of an 83.0 dB (+ 42.8) tone through the 125 ms Fast weighting.
    EXPECT_NEAR(*high, 83.0 + 42.8 + 10 * std::log10(1 - std::pow(1 - 0.07688, 2)), 0.3);
}

// The dose settings hold for the whole run: at the 3 dB exchange rate with
// no threshold, Lavg is the energy average of a two-level recording, and the
// criterion scales the projected dose.
TEST_F(Tvk7Analyze, DoseSettingsApplyToTheWholeRun)
{
    std::vector<double> samples(44100 * 4);
    // The first 2 s are 20 dB louder than the last 2 s. The energy average of the two halves lies
    // about 3 dB below the loud one.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::round((i < samples.size() / 2 ? 10000 : 1000) * std::sin(2 * M_PI * 1000.0 * i / 44100));
    std::string wav = Write("two.wav", samples);
    Result r = Run(wav + " --json --exchange-rate 3 --threshold 0 --criterion 90");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    double lavg = JsonNumber(r.out, "Lavg");
    EXPECT_NEAR(lavg, JsonNumber(r.out, "LAeq"), 0.05);
    // The 3 dB exchange rate uses the factor 10 in place of 16.61, so 4 s out of 8 hours lowers
    // the level by about 38.6 dB.
    EXPECT_NEAR(JsonNumber(r.out, "TWA"), lavg + 10 * std::log10(4.0 / 28800.0), 0.01);
    // The projected dose is 100 when Lavg equals the criterion and grows tenfold for every 10 dB
    // above it. Here Lavg is near 116.8 dB, which gives roughly 48000, so the tolerance is
    // relative.
    double projected = 100 * std::pow(10.0, (lavg - 90) / 10);
    EXPECT_NEAR(JsonNumber(r.out, "projectedDose"), projected, projected * 1e-3);
    Result five = Run(wav + " --json --threshold 0");
    ASSERT_EQ(five.exitCode, 0) << five.err;
    // At 5 dB the quiet half counts 10^(-20/16.61) = 0.0625 of the loud one. The average is then
    // about 4.6 dB below the loud level, against 3.0 dB at the energy rate, so the 1 dB margin is
    // met.
    EXPECT_LT(JsonNumber(five.out, "Lavg"), lavg - 1.0) << "the 5 dB rate weights the loud half less";
}

TEST_F(Tvk7Analyze, CsvEchoesTheSettingsThenHasOneRowPerInterval)
{
    std::string wav = Tone("t.wav", 1.05, 20000);  // ten intervals and 0.05 s
    auto csv = dir.path() / "levels.csv";
    Result r = Run(wav + " --csv " + csv.string() + " --cal 30 --criterion=90");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // 1.05 s is 46305 samples; ten intervals take 44100, and the 2205 left over are reported and
    // get no row.
    EXPECT_EQ(r.err,
              "tvk7-analyze: warning: the last 2205 samples (0.050 s) do not fill an interval and were dropped\n");

    std::vector<std::string> lines = Lines(Slurp(csv));
    // One line of settings, one header and ten rows.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0],
              "# tvk7-analyze " TVK_VERSION ": input \"" + wav +
                  "\", cal 30 dB (option), channel 0 of 1, sampleRate 44100 Hz, exchangeRate 5 dB, "
                  "criterion 90 dB, threshold 80 dB");
    const std::string& header = lines[1];
    // A search from the end that is limited to position 0 is a test for a prefix; the same form is
    // used throughout this file.
    EXPECT_EQ(header.rfind("interval,time_s,under,over,LApk,LAI,LAF,LAS,LAeq,LAeqs,LApks,LCpk,", 0), 0u);
    EXPECT_NE(header.find(",Lavg,dose,projectedDose,exposure,bandFast_8000,bandFast_4000,"), std::string::npos);
    EXPECT_NE(header.find(",LAFmax,LASmax,LAFmin,LCpeak,LZpeak,marker"), std::string::npos);
    std::size_t columns = std::count(header.begin(), header.end(), ',') + 1;
    // The sum is 71 columns, and each row below must have as many, so a new column has to be
    // counted here as well.
    EXPECT_EQ(columns, 4u + 21 + 4 + 36 + 5 + 1);
    EXPECT_EQ(header.substr(header.size() - 7), ",marker");
    for (int i = 1; i <= 10; ++i) {
        const std::string& row = lines[static_cast<std::size_t>(i) + 1];
        EXPECT_EQ(static_cast<std::size_t>(std::count(row.begin(), row.end(), ',') + 1), columns);
        EXPECT_EQ(row.back(), ',') << "a recording has no markers: " << row;
        // The time is that of the interval's end: row 1 starts with 1,0.1 and row 10 with 10,1.0.
        std::string start = std::to_string(i) + "," + std::to_string(i / 10) + "." + std::to_string(i % 10) + ",0,0,";
        EXPECT_EQ(row.rfind(start, 0), 0u) << row;
    }
}

TEST_F(Tvk7Analyze, RangeFlagsAreCountedAndAnOverloadIsSaid)
{
    // 0.3 s of silence, 0.5 s at full scale, 0.2 s of a quiet tone.
    std::vector<double> samples(44100, 0.0);
    // The changes at samples 13230 and 35280 are 3 and 8 whole intervals of 4410, so no interval
    // mixes two of the three parts.
    for (std::size_t i = 13230; i < samples.size(); ++i)
        samples[i] = std::round((i < 35280 ? 32767 : 1000) * std::sin(2 * M_PI * 1000.0 * i / 44100));
    std::string wav = Write("f.wav", samples);
    auto csv = dir.path() / "f.csv";
    Result r = Run(wav + " --json --csv " + csv.string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // 32767 counts lie beyond the limit of 31000, so intervals 4 to 8 are overloaded. The run
    // still exits with 0, as an overload is a warning and not an error.
    EXPECT_EQ(r.err,
              "tvk7-analyze: warning: 5 of 10 intervals were overloaded (a sample beyond 31000); their "
              "levels are not to be trusted\n");
    formats::JsonValue j = Json(r.out);
    EXPECT_EQ(j.Find("overIntervals")->AsNumber(), 5);
    EXPECT_EQ(j.Find("underIntervals")->AsNumber(), 3);
    std::vector<std::string> lines = Lines(Slurp(csv));
    ASSERT_EQ(lines.size(), 12u);
    // The prefixes hold interval, time, under and over. Silence sets only the under flag, full
    // scale only the over flag, and the quiet tone neither.
    const char* starts[] = {"1,0.1,1,0,", "2,0.2,1,0,", "3,0.3,1,0,", "4,0.4,0,1,", "5,0.5,0,1,",
                            "6,0.6,0,1,", "7,0.7,0,1,", "8,0.8,0,1,", "9,0.9,0,0,", "10,1.0,0,0,"};
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(lines[i + 2].rfind(starts[i], 0), 0u) << lines[i + 2];
}

TEST_F(Tvk7Analyze, MeasurementFileHasOneTestItsIntervalsAndTheEnd)
{
    std::string wav = Tone("m.wav", 0.5, 5000);
    auto tvk = dir.path() / "m.tvk";
    Result r = Run(wav + " --tvk " + tvk.string() + " --job A --area B");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string bytes = Slurp(tvk);
    // A start of 25 bytes, five records of 345 bytes for 0.5 s, and one closing byte make 1751.
    // The indexing below relies on this size.
    ASSERT_EQ(bytes.size(), 25u + 5 * 345 + 1);
    const unsigned char start[25] = {0x7A, 0,    0,    0,    0,    0,    0,    0,    0,    0xFF, 0xFE, 0xFF, 0x01,
                                     0x41, 0x00, 0xFF, 0xFE, 0xFF, 0x01, 0x42, 0x00, 0x01, 0x00, 0x00, 0x00};
    // The length is passed explicitly because the bytes contain zeros, and a plain C string would
    // end at the first one.
    EXPECT_EQ(bytes.substr(0, 25), std::string(reinterpret_cast<const char*>(start), 25));
    for (int i = 0; i < 5; ++i) {
        // Record i begins at 25 + 345 * i, so the last of the five begins at byte 1405.
        EXPECT_EQ(static_cast<unsigned char>(bytes[25 + 345 * i]), 0x6F);
        EXPECT_EQ(bytes[26 + 345 * i], 1);  // record version
    }
    EXPECT_EQ(static_cast<unsigned char>(bytes.back()), 0x85);
}

TEST_F(Tvk7Analyze, StandardInputAndStandardOutput)
{
    std::string wav = Tone("s.wav", 0.5, 5000);
    auto csv = dir.path() / "s.csv";
    auto tvk = dir.path() / "s.tvk";
    // This run writes to named files and is the reference for the two runs below, which send the
    // same data to standard output.
    ASSERT_EQ(Run(wav + " --csv " + csv.string() + " --tvk " + tvk.string()).exitCode, 0);

    // The table on standard output, the summary on standard error.
    Result piped = RunProgram("cat " + wav + " | " TVK7_ANALYZE, "- --csv -", dir.path());
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    std::string expected = Slurp(csv);
    // The settings line quotes the input, so the path is swapped for the name the program gives a
    // pipe. Everything else in the table must be identical.
    expected.replace(expected.find(wav), wav.size(), "standard input");
    EXPECT_EQ(piped.out, expected);
    EXPECT_EQ(piped.err.rfind("  Input          standard input\n", 0), 0u) << piped.err;

    // The measurement bytes take standard output, so the JSON moves to standard error. Anything
    // mixed into the binary stream would break the comparison with the file.
    Result measurement = Run(wav + " --tvk - --json");
    ASSERT_EQ(measurement.exitCode, 0) << measurement.err;
    EXPECT_EQ(measurement.out, Slurp(tvk));
    EXPECT_EQ(measurement.err.rfind("{\"input\":", 0), 0u) << measurement.err;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 5)
        << "s.wav, s.csv, s.tvk, stdout, stderr: no temporary file left";
}

TEST_F(Tvk7Analyze, StereoAndFloatFiles)
{
    std::string stereo = Tone("s.wav", 0.5, 10000, 44100, 2);  // the tone is on channel 1
    Result left = Run(stereo + " --channel 0 --json");
    Result right = Run(stereo + " --channel 1 --json");
    ASSERT_EQ(left.exitCode, 0) << left.err;
    ASSERT_EQ(right.exitCode, 0) << right.err;
    // Channel 0 holds only zeros, so its level falls below 0 dB even with 42.8 dB added. This also
    // shows that the tone on the other channel does not leak in.
    EXPECT_LT(JsonNumber(left.out, "LZeq"), 0.0);
    EXPECT_NEAR(JsonNumber(right.out, "LZeq"), 77.0 + 42.8, 0.1);
    EXPECT_EQ(JsonNumber(right.out, "channel"), 1);
    EXPECT_EQ(JsonNumber(right.out, "channels"), 2);

    // Float samples at twice full scale clip at the 16-bit limits.
    std::string loud = Tone("loud.wav", 0.5, 65536, 44100, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    Result clipped = Run(loud + " --json");
    ASSERT_EQ(clipped.exitCode, 0) << clipped.err;
    // Unclipped, the peak would be 6 dB higher; at the limit of 32767 it is 90.3 + 42.8 = 133.1
    // dB.
    EXPECT_NEAR(JsonNumber(clipped.out, "LZpk"), 20 * std::log10(32767.0) + 42.8, 0.3);
}

TEST_F(Tvk7Analyze, NonFiniteFloatSamplesAreCountedAndWarnedAbout)
{
    std::vector<double> samples(44100, 0.0);
    // A quarter of full scale is about 8192 counts, far from the overload limit, so only the
    // infinities can overload an interval.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.25 * std::sin(2 * M_PI * 1000.0 * i / 44100);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (std::size_t i : {100u, 101u, 30000u})
        samples[i] = nan;
    // Both infinities, one of each sign, lie in the fifth interval, samples 17640 to 22049. That
    // is why five bad samples overload only one interval.
    samples[20000] = inf;
    samples[20001] = -inf;
    std::string wav = Write("nan.wav", samples, 44100, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    Result r = Run(wav + " --json");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The infinities at full scale overload their interval.
    EXPECT_EQ(r.err,
              "tvk7-analyze: warning: 5 samples of channel 0 were NaN or infinite; NaN was read as 0, an "
              "infinity as full scale\n"
              "tvk7-analyze: warning: 1 of 10 intervals were overloaded (a sample beyond 31000); their levels "
              "are not to be trusted\n");
    formats::JsonValue j = Json(r.out);
    EXPECT_EQ(j.Find("nonFiniteSamples")->AsNumber(), 5);
    // JSON has no number for NaN, so the type shows that the bad samples did not spread into the
    // average.
    EXPECT_EQ(j.Find("LAeq")->type(), formats::JsonValue::Type::Number);
    EXPECT_NEAR(j.Find("LZpk")->AsNumber(), 20 * std::log10(32767.0) + 42.8, 0.3) << "an infinity is full scale";

    // The same recording at another rate: the converter never sees a NaN.
    std::string other = Write("nan48.wav", samples, 48000, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    Result resampled = Run(other + " --json");
    ASSERT_EQ(resampled.exitCode, 0) << resampled.err;
    formats::JsonValue k = Json(resampled.out);
    EXPECT_EQ(k.Find("nonFiniteSamples")->AsNumber(), 5);
    EXPECT_EQ(k.Find("LAeq")->type(), formats::JsonValue::Type::Number);
}

// A WAV that holds less than its data chunk declares (written in part, or
// its header wrong) is analysed as far as it goes, with a warning and
// `truncated` in the JSON; a whole one says `truncated: false`.
TEST_F(Tvk7Analyze, ARecordingCutShortIsSaidSo)
{
    const std::string whole = Slurp(Tone("whole.wav", 1.0, 10000));
    // The chunk's name is followed by four bytes of size and then the samples. This offset is
    // where a false size is written later.
    const std::size_t data = whole.find("data");
    ASSERT_NE(data, std::string::npos);
    const std::size_t samples = data + 8;
    // Requires the samples to run to the end of the file with no chunk after them, so that cutting
    // the string removes nothing but samples.
    ASSERT_EQ(whole.size(), samples + 2 * 44100);
    // Returns a copy of the whole file with another size in its data chunk, written low byte first
    // as WAV stores it. The samples themselves stay as they are.
    auto declaring = [&](std::uint32_t bytes) {
        std::string b = whole;
        for (int i = 0; i < 4; ++i)
            b[data + 4 + static_cast<std::size_t>(i)] = static_cast<char>(bytes >> (8 * i));
        return b;
    };
    // Sizes are in bytes and the expected counts in frames of two bytes: 44100 bytes leave 22050
    // frames, and 1001 bytes leave 500 with an odd byte over. A declared 0x80000000 bytes is
    // 0x40000000 frames.
    const struct {
        const char* name;
        std::string bytes;
        std::int64_t declared, read;  // read == declared: whole
    } cases[] = {
        {"whole", whole, 44100, 44100},
        {"cut in half", whole.substr(0, samples + 44100), 44100, 22050},
        {"cut inside a frame", whole.substr(0, samples + 1001), 44100, 500},
        {"declaring 2 GiB", declaring(0x80000000u), 0x40000000, 44100},
        // A stream's "length unknown" is no promise.
        {"of unknown length", declaring(0xFFFFFFFFu), 44100, 44100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("case.wav");
        // Every case rewrites the same path, so the old content is truncated first; otherwise a
        // shorter case would keep the tail of a longer one.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        Result r = Run(path + " --json");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        formats::JsonValue j = Json(r.out);
        const bool cut = c.read < c.declared;
        EXPECT_EQ(j.Find("truncated")->type(), formats::JsonValue::Type::Bool);
        EXPECT_EQ(j.Find("truncated")->AsBool(), cut);
        if (cut) {
            EXPECT_EQ(j.Find("framesDeclared")->AsNumber(), static_cast<double>(c.declared));
            EXPECT_EQ(j.Find("framesRead")->AsNumber(), static_cast<double>(c.read));
            EXPECT_THAT(r.err,
                        ::testing::HasSubstr("tvk7-analyze: warning: " + path + ": cut short: it declares " +
                                             std::to_string(c.declared) + " frames and holds " +
                                             std::to_string(c.read) + "; what it holds was analysed\n"));
        } else {
            EXPECT_EQ(j.Find("framesDeclared"), nullptr);
            EXPECT_EQ(r.err.find("cut short"), std::string::npos) << r.err;
        }
        // Half the file gives 22050 / 4410 = 5 intervals. 500 frames give none, and the run must
        // still exit with 0 and print a summary.
        const std::int64_t intervals = c.read / 4410;  // whole intervals only
        EXPECT_EQ(j.Find("intervals")->AsNumber(), static_cast<double>(intervals));
    }
}

// A recording at 48 kHz is converted to the meter's rate and reads as its
// 44.1 kHz twin.
TEST_F(Tvk7Analyze, AFortyEightKilohertzToneReadsAsItsTwin)
{
    const std::pair<double, const char*> tones[] = {{1000.0, "1000"}, {125.0, "125"}, {4000.0, "4000"}};
    for (const auto& [hz, band] : tones) {
        Result meter = Run(Tone("t441.wav", 3.0, 10000, 44100, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, hz) + " --json");
        Result other = Run(Tone("t48.wav", 3.0, 10000, 48000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, hz) + " --json");
        ASSERT_EQ(meter.exitCode, 0) << meter.err;
        ASSERT_EQ(other.exitCode, 0) << other.err;
        formats::JsonValue a = Json(meter.out), b = Json(other.out);
        EXPECT_EQ(b.Find("sampleRate")->AsNumber(), 48000);
        EXPECT_TRUE(b.Find("resampled")->AsBool());
        // 3 s at any rate are thirty whole intervals.
        EXPECT_EQ(b.Find("intervals")->AsNumber(), 30);
        EXPECT_EQ(other.err, "");
        // The two runs are compared with each other, not with a computed level, so the weighting
        // at 125 Hz and 4 kHz cancels out and only the conversion can make a difference.
        for (const char* key : {"LAeq", "LCeq", "LZeq", "LAFmax", "LZpk", "L50"})
            EXPECT_NEAR(b.Find(key)->AsNumber(), a.Find(key)->AsNumber(), 0.1) << key << " at " << hz << " Hz";
        EXPECT_NEAR(b.Find("bandEq")->Find(band)->AsNumber(), a.Find("bandEq")->Find(band)->AsNumber(), 0.1)
            << "the band of " << hz << " Hz";
    }
    // The file is the one the last pass of the loop left behind, so this line depends on the loop
    // having run.
    Result text = Run(Path("t48.wav"));
    EXPECT_NE(text.out.find("48000 Hz, resampled to 44100 Hz (soxr, very high quality); channel 0 of 1"),
              std::string::npos)
        << text.out;
}

TEST_F(Tvk7Analyze, CalibrationFromACalibratorRecording)
{
    // A calibrator's 1 kHz tone as the recording hears it: 76.99 dB at
    // constant 0, so the 94 dB calibrator gives a constant of 17.01 dB.
    std::string calibrator = Tone("cal.wav", 5.0, 10000);
    Result r = Run(calibrator + " --cal-from " + calibrator + " --json");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    formats::JsonValue j = Json(r.out);
    EXPECT_NEAR(j.Find("LAeq")->AsNumber(), 94.0, 0.05);
    // The constant is the calibrator's level less the recording's own RMS level: 94 - 76.99 =
    // 17.01 dB.
    EXPECT_NEAR(j.Find("cal")->AsNumber(), 94.0 - 20 * std::log10(10000 / std::sqrt(2.0)), 0.02);
    EXPECT_EQ(j.Find("calSource")->AsString(), "calibrator");
    EXPECT_EQ(j.Find("calFile")->AsString(), calibrator);
    EXPECT_EQ(j.Find("calibratorLevel")->AsNumber(), 94);

    // The start-up is left out: 1 s of silence, then a rising tone, then
    // the steady tone and its removal; the constant is that of the steady
    // tone, at 114 dB.
    std::vector<double> samples(44100 * 6, 0.0);
    for (std::size_t i = 44100; i < 44100 * 5; ++i) {
        // The envelope climbs over 22050 samples, half a second, and stays at 1 from 1.5 s until
        // the tone stops at 5 s. An average over all 6 s would come out too low and give too high
        // a constant.
        double envelope = std::min(1.0, static_cast<double>(i - 44100) / 22050);
        samples[i] = std::round(10000 * envelope * std::sin(2 * M_PI * 1000.0 * i / 44100));
    }
    std::string startUp = Write("startup.wav", samples);
    Result withStartUp = Run(calibrator + " --cal-from=" + startUp + ":114 --json");
    ASSERT_EQ(withStartUp.exitCode, 0) << withStartUp.err;
    formats::JsonValue k = Json(withStartUp.out);
    // The steady amplitude is the same as before and only the stated level changes, from 94 to 114
    // dB, so the constant must rise by exactly that 20 dB.
    EXPECT_NEAR(k.Find("cal")->AsNumber(), j.Find("cal")->AsNumber() + 20, 0.05);
    EXPECT_NEAR(k.Find("LAeq")->AsNumber(), 114.0, 0.05);

    Result text = Run(calibrator + " --cal-from " + calibrator);
    char constant[16];
    // The text summary shows two decimals while the JSON holds the full value, so the number is
    // rounded the same way before the search.
    std::snprintf(constant, sizeof constant, "%.2f", j.Find("cal")->AsNumber());
    EXPECT_NE(text.out.find(std::string("  Calibration    ") + constant + " dB (from the calibrator recording \"" +
                            calibrator + "\" at 94 dB)\n"),
              std::string::npos)
        << text.out;
}

TEST_F(Tvk7Analyze, CalibrationFromAMetersSettingsFile)
{
    auto settings = dir.path() / "settings.dat";
    {
        PersistedSettings s;
        // The chosen input and the index of the constant must match, because the program takes the
        // constant of the input stored in the file.
        s.m_input = 3;
        s.m_calibration[3] = 30.5;
        CFile file;
        ASSERT_TRUE(file.OpenHost(settings, CFile::modeCreate | CFile::modeWrite));
        CArchive ar(file, CArchive::store);
        settingsfile::Write(ar, s);
        // The archive is closed and checked inside this block, and the file object goes out of
        // scope with it, so the settings are completely written before the program reads them.
        ASSERT_TRUE(ar.Close());
    }
    std::string wav = Tone("t.wav", 1.0, 10000);
    Result r = Run(wav + " --settings " + settings.string() + " --json");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    formats::JsonValue j = Json(r.out);
    EXPECT_EQ(j.Find("cal")->AsNumber(), 30.5);
    EXPECT_EQ(j.Find("calSource")->AsString(), "settings");
    EXPECT_EQ(j.Find("settingsInput")->AsNumber(), 3);
    EXPECT_NEAR(j.Find("LAeq")->AsNumber(), 77.0 + 30.5, 0.1);

    // Cut within the names, after the constants: still usable, with a warning.
    std::string bytes = Slurp(settings);
    // Keeps the first 130 bytes. The warning names offset 124, where the damaged item starts, and
    // the constant read before it must still be used.
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << bytes.substr(0, 130);
    Result cut = Run(wav + " --settings " + settings.string() + " --json");
    ASSERT_EQ(cut.exitCode, 0) << cut.err;
    EXPECT_EQ(cut.err.rfind("tvk7-analyze: warning: " + settings.string() + ": offset 124: ", 0), 0u) << cut.err;
    EXPECT_EQ(Json(cut.out).Find("cal")->AsNumber(), 30.5);
}

// Each command line, what it exits with and the one line it prints (a
// command-line error adds a hint to --help, nothing more).
TEST_F(Tvk7Analyze, CommandLinesTheirExitCodesAndTheLineEachPrints)
{
    std::string wav = Tone("ok.wav", 0.2, 1000);
    std::ofstream(Path("junk.wav")) << "this is not audio";
    fs::create_directory(Path("folder"));
    // The content does not matter, as the file must fail when it is opened. The mode change on the
    // next line takes away every permission.
    std::ofstream(Path("locked.wav")) << "x";
    ::chmod(Path("locked.wav").c_str(), 0);
    // Root reads any file: the locked one is then read as another user,
    // for whom the whole test folder is closed.
    const bool root = ::geteuid() == 0;
    // Empty for an ordinary user, so the same command line serves both cases below.
    const std::string asOther = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const std::string hint = "Try 'tvk7-analyze --help' for more information.";
    struct Case {
        std::string args;
        int exitCode;
        std::string line;  // the first line on stderr, or on stdout for a success
    };
    // Exit code 2 stands for a command line that is wrong in itself, and 1 for one that is well
    // formed but fails on a file. The device /dev/full accepts being opened and refuses the data,
    // which tests a failure while writing.
    const Case cases[] = {
        {"--version", 0, "tvk7-analyze (TVK-7 for Linux) " TVK_VERSION},
        {"--help", 0, "usage: tvk7-analyze INPUT [options]"},
        {"", 2, "tvk7-analyze: no input recording given"},
        {wav + " --frobnicate", 2, "tvk7-analyze: unknown option --frobnicate"},
        {wav + " --tvk --json", 2, "tvk7-analyze: --tvk needs a value, not the option --json"},
        {wav + " --cal 0x10", 2, "tvk7-analyze: --cal: \"0x10\" is not a decimal number"},
        {wav + " --exchange-rate 7", 2, "tvk7-analyze: --exchange-rate: \"7\" must be 3, 4 or 5"},
        {wav + " --csv - --tvk -", 2, "tvk7-analyze: --csv and --tvk name the same file, -"},
        {"- --cal-from -", 2, "tvk7-analyze: standard input is named for more than one input; it can be read once"},
        {Path("missing.wav"), 1, "tvk7-analyze: " + Path("missing.wav") + ": no such file"},
        {Path("folder"), 1, "tvk7-analyze: " + Path("folder") + ": holds no recording"},
        {Path("junk.wav"), 1,
         "tvk7-analyze: " + Path("junk.wav") + ": not a recording libsndfile can read (Format not recognised.)"},
        {Tone("mono.wav", 0.2, 1) + " --channel 2", 1,
         "tvk7-analyze: " + Path("mono.wav") + ": has 1 channel, no channel 2 (channels count from 0)"},
        {wav + " --csv " + Path("no/dir/x.csv"), 1,
         "tvk7-analyze: " + Path("no/dir/x.csv") + ": cannot be created: no such directory"},
        {wav + " --tvk /dev/full", 1, "tvk7-analyze: /dev/full: no space left on device"},
        {wav + " --settings " + wav, 1,
         "tvk7-analyze: " + wav + ": not a settings file (it does not start with a version number)"},
        {wav + " --cal-from " + Path("junk.wav"), 1,
         "tvk7-analyze: " + Path("junk.wav") + ": not a recording libsndfile can read (Format not recognised.)"},
        {wav + " --cal-from " + wav, 1,
         "tvk7-analyze: calibrator recording " + wav +
             ": 0.2 s is too short; it needs 1.5 s or more of the "
             "calibrator's tone"},
    };
    for (const auto& c : cases) {
        Result r = Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
        // A success prints on standard output and a failure on standard error, so the stream is
        // chosen by the expected code.
        std::vector<std::string> lines = Lines(c.exitCode == 0 ? r.out : r.err);
        ASSERT_FALSE(lines.empty()) << c.args;
        EXPECT_EQ(lines[0], c.line) << c.args;
        if (c.exitCode != 0) {
            EXPECT_EQ(r.out, "") << c.args;
            // A command-line error prints its message and the hint, 2 lines; a failure on a file
            // prints 1. More lines would mean that a second error was reported after the first.
            EXPECT_EQ(lines.size(), c.exitCode == 2 ? 2u : 1u) << c.args << "\n" << r.err;
            if (c.exitCode == 2) {
                EXPECT_EQ(lines[1], hint);
            }
        }
    }
    // One case gives --tvk no value before --json; the option must not have been taken as the name
    // of an output file.
    EXPECT_FALSE(fs::exists(Path("--json")));
    if (root) {
        // Without this check a missing tool would look like a failure of the analyser in the run
        // that follows.
        ASSERT_EQ(std::system("setpriv --help >/dev/null 2>&1"), 0)
            << "setpriv (util-linux) is needed to run as another user";
    }
    Result locked = RunProgram(asOther + TVK7_ANALYZE, Path("locked.wav"), dir.path());
    EXPECT_EQ(locked.exitCode, 1);
    EXPECT_EQ(locked.err, "tvk7-analyze: " + Path("locked.wav") + ": permission denied\n");
}

// An output that is one of the inputs, however it is spelt, or two outputs
// into one file, are refused before anything is opened; the inputs keep
// every byte.
TEST_F(Tvk7Analyze, AnOutputNeverReplacesAnInput)
{
    std::string wav = Tone("in.wav", 2.0, 10000);
    std::string calibrator = Tone("cal.wav", 2.0, 10000);
    // The length is given because the bytes after the first are zeros and would otherwise be cut
    // off.
    const std::string settingsBytes("\x04\0\0\0", 4);
    std::ofstream(Path("settings.dat"), std::ios::binary) << settingsBytes;
    fs::create_directory(Path("sub"));
    // Three names now lead to one recording. The symbolic link can be resolved to its target, but
    // the hard link can only be recognised by the identity of the file itself.
    fs::create_symlink(wav, Path("link.wav"));
    fs::create_hard_link(wav, Path("hard.wav"));
    const std::string original = Slurp(wav), calibratorBytes = Slurp(calibrator);
    struct stat before {};
    ASSERT_EQ(::stat(wav.c_str(), &before), 0);
    const std::string hint = "\nTry 'tvk7-analyze --help' for more information.\n";
    struct Case {
        std::string args;
        std::string message;
    };
    // The cases spell one file by its own path, through a folder and back, by symbolic link and by
    // hard link. In the one with a redirection the program is given no input name, so the open
    // standard input has to be compared with the output.
    const Case cases[] = {
        {wav + " --csv " + wav, "--csv " + wav + " is the input recording"},
        {wav + " --tvk " + wav, "--tvk " + wav + " is the input recording"},
        {wav + " --csv " + Path("sub/../in.wav"), "--csv " + Path("sub/../in.wav") + " is the input recording"},
        {wav + " --csv " + Path("link.wav"), "--csv " + Path("link.wav") + " is the input recording"},
        {wav + " --tvk=" + Path("hard.wav"), "--tvk " + Path("hard.wav") + " is the input recording"},
        {Path("link.wav") + " --csv " + Path("hard.wav"), "--csv " + Path("hard.wav") + " is the input recording"},
        {"- --csv " + wav + " <" + Path("hard.wav"), "--csv " + wav + " is the input recording"},
        {wav + " --cal-from " + calibrator + " --csv " + calibrator,
         "--csv " + calibrator + " is the calibrator recording"},
        {wav + " --settings " + Path("settings.dat") + " --tvk " + Path("settings.dat"),
         "--tvk " + Path("settings.dat") + " is the settings file"},
    };
    for (const auto& c : cases) {
        Result r = Run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_EQ(r.err, "tvk7-analyze: " + c.message + "; an output never replaces an input" + hint) << c.args;
        EXPECT_EQ(r.out, "");
    }
    // Neither output exists yet, so there is no file identity to compare and the two spellings
    // must be brought to one path. The message quotes the second spelling.
    Result twice = Run(wav + " --csv " + Path("out") + " --tvk " + Path("sub/../out"));
    EXPECT_EQ(twice.exitCode, 2);
    EXPECT_EQ(twice.err, "tvk7-analyze: --csv and --tvk name the same file, " + Path("sub/../out") + hint);
    EXPECT_FALSE(fs::exists(Path("out")));

    struct stat after {};
    ASSERT_EQ(::stat(wav.c_str(), &after), 0);
    // The inode shows that the file was not swapped for a new one with the same bytes, which
    // comparing the content alone would miss.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(Slurp(wav), original);
    EXPECT_EQ(Slurp(calibrator), calibratorBytes);
    EXPECT_EQ(Slurp(Path("settings.dat")), settingsBytes);
    EXPECT_TRUE(fs::is_symlink(Path("link.wav")));
}

TEST_F(Tvk7Analyze, AFailedRunLeavesAnOldOutputWhole)
{
    std::string wav = Tone("in.wav", 0.5, 10000);
    std::ofstream(Path("old.csv")) << "old table";
    // The table goes to an ordinary file and the measurement to a device that refuses data. One
    // failed output must keep the other from replacing the old table.
    Result r = Run(wav + " --csv " + Path("old.csv") + " --tvk /dev/full");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(Slurp(Path("old.csv")), "old table");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    // The exact list also shows that no temporary file stays behind after a failure; stderr and
    // stdout are the captured streams of the run.
    EXPECT_EQ(names, (std::vector<std::string>{"in.wav", "old.csv", "stderr", "stdout"}));
}

}  // namespace
