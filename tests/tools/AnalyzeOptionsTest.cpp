#include "tools/analyze/AnalyzeOptions.h"

#include <gtest/gtest.h>

namespace {

TEST(AnalyzeOptions, DefaultsAndValues)
{
    std::string error;
    auto o = AnalyzeOptions::Parse({"in.wav"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->input, "in.wav");
    EXPECT_FLOAT_EQ(o->calibration, 42.8f);
    EXPECT_EQ(o->exchangeRate, 5);
    EXPECT_FLOAT_EQ(o->criterion, 85.0f);
    EXPECT_FLOAT_EQ(o->threshold, 80.0f);

    o = AnalyzeOptions::Parse({"--cal",       "40.5",  "x.flac",      "--channel", "1",     "--exchange-rate", "3",
                               "--criterion", "90",    "--threshold", "75",        "--csv", "a.csv",           "--tvk",
                               "a.tvk",       "--job", "J",           "--area",    "A",     "--json"},
                              error);
    ASSERT_TRUE(o) << error;
    EXPECT_FLOAT_EQ(o->calibration, 40.5f);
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

TEST(AnalyzeOptions, BadCommandLinesNameTheProblem)
{
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    const Case cases[] = {
        {{}, "no input"},
        {{"a.wav", "b.wav"}, "more than one input"},
        {{"a.wav", "--cal"}, "--cal needs a value"},
        {{"a.wav", "--cal", "loud"}, "not a level"},
        {{"a.wav", "--cal", "nan"}, "not a level"},
        {{"a.wav", "--channel", "-1"}, "not a channel"},
        {{"a.wav", "--exchange-rate", "6"}, "3, 4 or 5"},
        {{"a.wav", "--frobnicate"}, "unknown option --frobnicate"},
        {{"a.wav", "--job", "J"}, "--tvk"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(AnalyzeOptions::Parse(c.args, error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

}  // namespace
