// Runs the tvk7-analyze program as a user would, over recordings made here.
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>
#include <vector>

namespace {

using Result = ProgramResult;

class Tvk7Analyze : public ::testing::Test {
protected:
    Result Run(const std::string& args) { return RunProgram(TVK7_ANALYZE, args, dir.path()); }

    // A 1 kHz tone of the given amplitude, as 16-bit PCM or as float.
    std::string Tone(const std::string& name, double seconds, double amplitude, int rate = 44100, int channels = 1,
                     int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16)
    {
        auto path = dir.path() / name;
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = format;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
        auto frames = static_cast<std::size_t>(seconds * rate);
        std::vector<double> data(frames * static_cast<std::size_t>(channels));
        for (std::size_t i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                data[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                    c == channels - 1 ? amplitude * std::sin(2 * M_PI * 1000.0 * static_cast<double>(i) / rate) : 0;
        sf_command(f, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
        sf_writef_double(f, data.data(), static_cast<sf_count_t>(frames));
        sf_close(f);
        return path.string();
    }

    // 16-bit PCM of the given samples.
    std::string Write(const std::string& name, const std::vector<short>& samples)
    {
        auto path = dir.path() / name;
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
        sf_writef_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_close(f);
        return path.string();
    }

    static double JsonNumber(const std::string& json, const std::string& key)
    {
        auto at = json.find("\"" + key + "\":");
        EXPECT_NE(at, std::string::npos) << key;
        return at == std::string::npos ? NAN : std::strtod(json.c_str() + at + key.size() + 3, nullptr);
    }

    TempDir dir;
};

TEST_F(Tvk7Analyze, JsonSummaryOfATone)
{
    // 10 000 counts of 1 kHz at calibration 42.8: 77.0 + 42.8 dB unweighted.
    std::string wav = Tone("tone.wav", 3.0, 10000);
    Result r = Run(wav + " --json");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* key :
         {"duration_s", "intervals", "LAeq", "LCeq", "LZeq", "LAFmax", "LAFmin", "LASmax", "LApk", "LCpk", "LZpk",
          "dose", "projectedDose", "Lavg", "TWA", "exposure_Pa2h", "L10", "L50", "L90"})
        EXPECT_NE(r.out.find(std::string("\"") + key + "\":"), std::string::npos) << key;
    for (const char* band : {"31.5", "63", "125", "250", "500", "1000", "2000", "4000", "8000"})
        EXPECT_NE(r.out.find(std::string("\"") + band + "\":"), std::string::npos) << band;
    EXPECT_EQ(JsonNumber(r.out, "intervals"), 30);
    EXPECT_DOUBLE_EQ(JsonNumber(r.out, "duration_s"), 3.0);
    EXPECT_NEAR(JsonNumber(r.out, "LZeq"), 77.0 + 42.8, 0.1);
    EXPECT_NEAR(JsonNumber(r.out, "LAeq"), 77.0 + 42.8, 0.1);  // A is flat at 1 kHz
    EXPECT_NEAR(JsonNumber(r.out, "LZpk"), 80.0 + 42.8, 0.1);
    EXPECT_NEAR(JsonNumber(r.out, "L50"), 77.0 + 42.8, 0.15);
    EXPECT_NEAR(JsonNumber(r.out, "1000"), 77.0 + 42.8, 0.1);  // a band reads the tone's own level
    EXPECT_NEAR(JsonNumber(r.out, "Lavg"), JsonNumber(r.out, "LAeq"), 0.05);
    // 3 s normalised to 8 hours at the 5 dB exchange rate.
    EXPECT_NEAR(JsonNumber(r.out, "TWA"), JsonNumber(r.out, "Lavg") + 16.61 * std::log10(3.0 / 28800.0), 0.01);
    EXPECT_EQ(r.err, "");
}

TEST_F(Tvk7Analyze, TextSummaryNamesTheAverageLavgAndTheEightHourAverageTWA)
{
    Result r = Run(Tone("tone.wav", 1.0, 10000));
    ASSERT_EQ(r.exitCode, 0) << r.err;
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
        std::vector<short> samples(44100 * 2, 0);
        std::size_t start = 44100 + static_cast<std::size_t>(offsetMs) * 441 / 10;
        for (std::size_t i = 0; i < 882; ++i)
            samples[start + i] = static_cast<short>(std::lround(20000 * std::sin(2 * M_PI * 1000.0 * i / 44100)));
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
    std::vector<short> samples(44100 * 4);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<short>(
            std::lround((i < samples.size() / 2 ? 10000 : 1000) * std::sin(2 * M_PI * 1000.0 * i / 44100)));
    std::string wav = Write("two.wav", samples);
    Result r = Run(wav + " --json --exchange-rate 3 --threshold 0 --criterion 90");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    double lavg = JsonNumber(r.out, "Lavg");
    EXPECT_NEAR(lavg, JsonNumber(r.out, "LAeq"), 0.05);
    EXPECT_NEAR(JsonNumber(r.out, "TWA"), lavg + 10 * std::log10(4.0 / 28800.0), 0.01);
    double projected = 100 * std::pow(10.0, (lavg - 90) / 10);
    EXPECT_NEAR(JsonNumber(r.out, "projectedDose"), projected, projected * 1e-3);
    Result five = Run(wav + " --json --threshold 0");
    ASSERT_EQ(five.exitCode, 0) << five.err;
    EXPECT_LT(JsonNumber(five.out, "Lavg"), lavg - 1.0) << "the 5 dB rate weights the loud half less";
}

TEST_F(Tvk7Analyze, CsvRowPerIntervalAndPartialIntervalDropped)
{
    std::string wav = Tone("t.wav", 1.05, 20000);  // ten intervals and 0.05 s
    auto csv = dir.path() / "levels.csv";
    Result r = Run(wav + " --csv " + csv.string() + " --cal 30");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("dropped"), std::string::npos) << r.err;

    std::istringstream lines(Slurp(csv));
    std::string header, row;
    std::getline(lines, header);
    EXPECT_EQ(header.rfind("interval,time_s,under,over,LApk,LAI,LAF,LAS,LAeq,LAeqs,LApks,LCpk,", 0), 0u);
    EXPECT_NE(header.find(",Lavg,dose,projectedDose,exposure,bandFast_8000,bandFast_4000,"), std::string::npos);
    EXPECT_NE(header.find("bandFast_31.5,bandSlow_8000,"), std::string::npos);
    EXPECT_EQ(header.substr(header.size() - 13), ",bandEqs_31.5") << header;
    std::size_t columns = std::count(header.begin(), header.end(), ',') + 1;
    EXPECT_EQ(columns, 4u + 21 + 4 + 36);
    int rows = 0;
    std::string last;
    while (std::getline(lines, row)) {
        last = row;
        ++rows;
        EXPECT_EQ(static_cast<std::size_t>(std::count(row.begin(), row.end(), ',') + 1), columns);
        EXPECT_EQ(row.rfind(std::to_string(rows) + ",", 0), 0u) << row;
    }
    EXPECT_EQ(rows, 10);
    EXPECT_EQ(last.rfind("10,1,0,0,", 0), 0u) << last;  // interval 10 ends at 1 s
}

TEST_F(Tvk7Analyze, RangeFlagsFollowTheLargestSample)
{
    auto csvOf = [&](double amplitude) {
        std::string wav = Tone("f.wav", 0.2, amplitude);
        auto csv = dir.path() / "f.csv";
        Result r = Run(wav + " --csv " + csv.string());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::istringstream lines(Slurp(csv));
        std::string row;
        std::getline(lines, row);
        std::getline(lines, row);
        return row.substr(0, row.find(',', row.find(',', row.find(',', row.find(',') + 1) + 1) + 1));
    };
    EXPECT_EQ(csvOf(0), "1,0.100000001,1,0");
    EXPECT_EQ(csvOf(32767), "1,0.100000001,0,1");
    EXPECT_EQ(csvOf(1000), "1,0.100000001,0,0");
}

TEST_F(Tvk7Analyze, MeasurementFileHasOneTestItsIntervalsAndTheEnd)
{
    std::string wav = Tone("m.wav", 0.5, 5000);
    auto tvk = dir.path() / "m.tvk";
    Result r = Run(wav + " --tvk " + tvk.string() + " --job A --area B");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string bytes = Slurp(tvk);
    ASSERT_EQ(bytes.size(), 25u + 5 * 345 + 1);
    const unsigned char start[25] = {0x7A, 0,    0,    0,    0,    0,    0,    0,    0,    0xFF, 0xFE, 0xFF, 0x01,
                                     0x41, 0x00, 0xFF, 0xFE, 0xFF, 0x01, 0x42, 0x00, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(bytes.substr(0, 25), std::string(reinterpret_cast<const char*>(start), 25));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(static_cast<unsigned char>(bytes[25 + 345 * i]), 0x6F);
        EXPECT_EQ(bytes[26 + 345 * i], 1);  // record version
    }
    EXPECT_EQ(static_cast<unsigned char>(bytes.back()), 0x85);
}

TEST_F(Tvk7Analyze, ChannelOfAStereoFileAndClippedFloats)
{
    std::string stereo = Tone("s.wav", 0.5, 10000, 44100, 2);  // the tone is on channel 1
    Result left = Run(stereo + " --channel 0 --json");
    Result right = Run(stereo + " --channel 1 --json");
    ASSERT_EQ(left.exitCode, 0) << left.err;
    ASSERT_EQ(right.exitCode, 0) << right.err;
    EXPECT_LT(JsonNumber(left.out, "LZeq"), 0.0);
    EXPECT_NEAR(JsonNumber(right.out, "LZeq"), 77.0 + 42.8, 0.1);

    // Float samples at twice full scale clip at the 16-bit limits.
    std::string loud = Tone("loud.wav", 0.5, 2.0, 44100, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    Result clipped = Run(loud + " --json");
    ASSERT_EQ(clipped.exitCode, 0) << clipped.err;
    EXPECT_NEAR(JsonNumber(clipped.out, "LZpk"), 20 * std::log10(32767.0) + 42.8, 0.3);
}

TEST_F(Tvk7Analyze, BadInputsGiveAClearErrorAndExitCode2)
{
    std::string wrongRate = Tone("48k.wav", 0.2, 1000, 48000);
    auto junk = dir.path() / "junk.wav";
    std::ofstream(junk) << "this is not audio";
    struct Case {
        std::string args;
        const char* mentions;
    };
    const Case cases[] = {
        {(dir.path() / "missing.wav").string(), "no such file"},
        {junk.string(), "not a recording"},
        {wrongRate, "48000 Hz"},
        {wrongRate + " --exchange-rate 7", "3, 4 or 5"},
        {Tone("mono.wav", 0.2, 1) + " --channel 2", "no channel 2"},
        {Tone("ok.wav", 0.2, 1) + " --csv /nonexistent/dir/x.csv", "cannot be created"},
        {Tone("ok2.wav", 0.2, 1) + " --tvk /dev/full", "No space"},
    };
    for (const auto& c : cases) {
        Result r = Run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.args;
    }
}

}  // namespace
