/*
 * These tests hand argument lists straight to AnalyzeOptions::Parse, without starting the program
 * or opening a recording. A good list must give a result whose fields hold the values, and a bad
 * one must give none and set the error text. Together they pin down the defaults, both ways of
 * writing a value, the split of a calibrator's file and level, and what a batch hands on. The
 * messages are compared word for word, so rewording one in the parser means changing it here too.
 */
#include "tools/analyze/AnalyzeOptions.h"

#include <gtest/gtest.h>

namespace {

TEST(AnalyzeOptions, DefaultsAndValues)
{
    // Both calls share this string; it is printed if a parse that should succeed does not.
    std::string error;
    auto o = AnalyzeOptions::Parse({"in.wav"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->input, "in.wav");
    EXPECT_FLOAT_EQ(o->calibration, 42.8f);
    EXPECT_EQ(o->calSource, AnalyzeOptions::CalSource::standard);
    EXPECT_EQ(o->exchangeRate, 5);
    EXPECT_FLOAT_EQ(o->criterion, 85.0f);
    EXPECT_FLOAT_EQ(o->threshold, 80.0f);

    // The numbers differ from the defaults checked above (40.5 for 42.8, 3 for 5, 90 for 85, 75
    // for 80), so an option that was ignored would show. The input stands between options, and
    // --job and --area come with --tvk because they are refused without it.
    o = AnalyzeOptions::Parse({"--cal",       "40.5",  "x.flac",      "--channel", "1",     "--exchange-rate", "3",
                               "--criterion", "90",    "--threshold", "75",        "--csv", "a.csv",           "--tvk",
                               "a.tvk",       "--job", "J",           "--area",    "A",     "--json"},
                              error);
    ASSERT_TRUE(o) << error;
    EXPECT_FLOAT_EQ(o->calibration, 40.5f);
    EXPECT_EQ(o->calSource, AnalyzeOptions::CalSource::option);
    EXPECT_EQ(o->channel, 1);
    EXPECT_EQ(o->exchangeRate, 3);
    EXPECT_FLOAT_EQ(o->criterion, 90.0f);
    EXPECT_FLOAT_EQ(o->threshold, 75.0f);
    EXPECT_EQ(o->csvPath, "a.csv");
    EXPECT_EQ(o->tvkPath, "a.tvk");
    EXPECT_EQ(o->job, "J");
    EXPECT_EQ(o->area, "A");
    EXPECT_TRUE(o->json);
}

// Several inputs: a batch, which hands each file's run every other argument
// as it was written, and sets the outputs itself.
TEST(AnalyzeOptions, SeveralInputsAndWhatABatchPassesOn)
{
    std::string error;
    // The -3 is the value of --cal and not an option, while -c.wav needs the -- before it to count
    // as a file.
    auto o = AnalyzeOptions::Parse({"a.wav", "--cal", "-3", "--jobs=4", "b.wav", "--csv", "out", "--json", "--tvk=t",
                                    "--exchange-rate=3", "--", "-c.wav"},
                                   error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->input, "a.wav");
    EXPECT_EQ(o->inputs, (std::vector<std::string>{"a.wav", "b.wav", "-c.wav"}));
    EXPECT_EQ(o->jobs, 4);
    // The inputs, the --, --jobs, --csv and --tvk are left out along with their values. The rest
    // keeps its order and spelling: --cal and -3 stay two arguments, --exchange-rate=3 stays one.
    EXPECT_EQ(o->passOn, (std::vector<std::string>{"--cal", "-3", "--json", "--exchange-rate=3"}));
    o = AnalyzeOptions::Parse({"a.wav", "--jobs", "12"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->jobs, 12);
    // A single input is in the list too, so code that walks inputs need not treat it apart.
    EXPECT_EQ(o->inputs.size(), 1u);
}

TEST(AnalyzeOptions, EqualsFormDashesAndNegativeNumbers)
{
    std::string error;
    // A lone dash is accepted as the input and as the value of an option, in both forms. The value
    // -.5 shows that a number may start with a minus and have no digit before the point.
    auto o =
        AnalyzeOptions::Parse({"-", "--cal=-3.5", "--csv=-", "--tvk", "-", "--job=-x-", "--threshold", "-.5"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->input, "-");
    EXPECT_FLOAT_EQ(o->calibration, -3.5f);
    EXPECT_FLOAT_EQ(o->threshold, -0.5f);
    EXPECT_EQ(o->csvPath, "-");
    EXPECT_EQ(o->tvkPath, "-");
    EXPECT_EQ(o->job, "-x-");

    // After "--" every argument is a file, even one that looks like an option.
    o = AnalyzeOptions::Parse({"--json", "--", "--odd name.wav"}, error);
    ASSERT_TRUE(o) << error;
    // The name keeps its dashes and its space, and --json before the -- still counts as an option.
    EXPECT_EQ(o->input, "--odd name.wav");
}

TEST(AnalyzeOptions, CalibratorFileAndLevel)
{
    struct Case {
        const char* arg;
        const char* path;
        float db;
    };
    // The level is what follows the last colon, and only if it is a number. In
    // dir:with:colons/cal.wav:104.5 the earlier colons stay in the path, and take:two.wav is a
    // path as a whole, with the 94 dB default.
    const Case cases[] = {
        {"cal.wav", "cal.wav", 94.0f},
        {"cal.wav:114", "cal.wav", 114.0f},
        {"dir:with:colons/cal.wav:104.5", "dir:with:colons/cal.wav", 104.5f},
        {"take:two.wav", "take:two.wav", 94.0f},  // no number after the colon
    };
    for (const auto& c : cases) {
        std::string error;
        auto o = AnalyzeOptions::Parse({"in.wav", std::string("--cal-from=") + c.arg}, error);
        ASSERT_TRUE(o) << c.arg << ": " << error;
        EXPECT_EQ(o->calSource, AnalyzeOptions::CalSource::calibrator);
        EXPECT_EQ(o->calibratorPath, c.path);
        EXPECT_FLOAT_EQ(o->calibratorDb, c.db) << c.arg;
    }
}

TEST(AnalyzeOptions, BadCommandLinesNameTheProblem)
{
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The texts 0x10, 1e1, nan and one with a leading space are all accepted by strtod, so the
    // parser has to be stricter than that. An empty value after --cal= is an error and does not
    // take the 40 that follows. A value may not be another option, so --tvk does not swallow
    // --json.
    const Case cases[] = {
        {{}, "no input recording given"},
        {{"a.wav", "--cal"}, "--cal needs a value"},
        {{"a.wav", "--tvk", "--json"}, "--tvk needs a value, not the option --json"},
        {{"a.wav", "--csv", "--cal", "3"}, "--csv needs a value, not the option --cal"},
        {{"a.wav", "--cal", "loud"}, "--cal: \"loud\" is not a decimal number"},
        {{"a.wav", "--cal", "0x10"}, "--cal: \"0x10\" is not a decimal number"},
        {{"a.wav", "--cal", "1e1"}, "--cal: \"1e1\" is not a decimal number"},
        {{"a.wav", "--cal", "nan"}, "--cal: \"nan\" is not a decimal number"},
        {{"a.wav", "--cal", " 40"}, "--cal: \" 40\" is not a decimal number"},
        {{"a.wav", "--cal=", "40"}, "--cal: \"\" is not a decimal number"},
        {{"a.wav", "--criterion", "1234567"}, "--criterion: 1234567 dB is out of range"},
        {{"a.wav", "--channel", "-1"}, "--channel: \"-1\" is not a channel number (0, 1, ...)"},
        {{"a.wav", "--channel", "0x1"}, "--channel: \"0x1\" is not a channel number (0, 1, ...)"},
        {{"a.wav", "--exchange-rate", "6"}, "--exchange-rate: \"6\" must be 3, 4 or 5"},
        {{"a.wav", "--exchange-rate=2"}, "--exchange-rate: \"2\" must be 3, 4 or 5"},
        {{"a.wav", "--frobnicate"}, "unknown option --frobnicate"},
        {{"a.wav", "--json="}, "--json=DIR: the folder is missing"},
        {{"a.wav", "--job", "J"}, "--job and --area name the test of a --tvk file"},
        {{"a.wav", "--cal", "40", "--cal-from", "c.wav"},
         "--cal and --cal-from both set the calibration; give one of them"},
        {{"a.wav", "--settings", "s.dat", "--cal", "1"},
         "--settings and --cal both set the calibration; give one of them"},
        {{"a.wav", "--cal-from", ":94"}, "--cal-from needs a file name before the colon"},
        {{"a.wav", "--cal-from", "c.wav:0"}, "--cal-from: a calibrator of 0 dB? (it is 94 or 114, say)"},
    };
    // Each case has one fault and a fresh error string, so a message left over from the case
    // before cannot make it pass.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(AnalyzeOptions::Parse(c.args, error)) << c.message;
        EXPECT_EQ(error, c.message);
    }
}

}  // namespace
