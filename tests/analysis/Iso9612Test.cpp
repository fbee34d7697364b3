/*
 * Checks a noise exposure calculation against figures worked out separately in the test. A small
 * helper builds tasks from plain numbers, and Work turns a list of them into a result or an error
 * text. The tests go from a full task-based plan with its uncertainty, through plans that are
 * worked but carry shortfalls, to plans that Work refuses. Verdict is checked at its thresholds on
 * its own, since it needs only the level.
 */
#include "analysis/Iso9612.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Strategy = CIso9612::Strategy;

// Each sample gets 0.25 h, so three of them make 0.75 h; a test that needs other durations
// overwrites the hours afterwards.
CIso9612::Task Task(const char* name, double hours, double u1b, std::initializer_list<double> levels)
{
    CIso9612::Task t;
    t.name = name;
    t.hours = hours;
    t.hoursUncertainty = u1b;
    for (double l : levels)
        t.samples.push_back({l, 0.25});
    return t;
}

// Two tasks of three samples each, worked through by hand: machining 3 h
// (±0.5 h) at 85, 87 and 86 dB, assembly 5 h (±0.25 h) at 78, 80 and 79 dB.
TEST(Iso9612, TaskBasedPlanWorkedByHand)
{
    CIso9612::Result r;
    std::string error;
    ASSERT_TRUE(CIso9612::Work(
        Strategy::task, {Task("machining", 3, 0.5, {85, 87, 86}), Task("assembly", 5, 0.25, {78, 80, 79})}, r, error))
        << error;
    // Energy means of the tasks.
    const double la = 10 * std::log10((std::pow(10, 8.5) + std::pow(10, 8.7) + std::pow(10, 8.6)) / 3);
    const double lb = 10 * std::log10((std::pow(10, 7.8) + std::pow(10, 8.0) + std::pow(10, 7.9)) / 3);
    EXPECT_NEAR(la, 86.08, 0.005);
    EXPECT_NEAR(lb, 79.08, 0.005);
    const double lex = 10 * std::log10(3.0 / 8 * std::pow(10, la / 10) + 5.0 / 8 * std::pow(10, lb / 10));
    EXPECT_NEAR(lex, 83.06, 0.005);
    // Each task's samples lie 1 dB about their mean: s = 1, u1a = 1/√3.
    const double u1a = 1 / std::sqrt(3.0);
    // Each task's share of the day's energy, about 0.75 and 0.25, which add up to 1.
    const double c1aA = 3.0 / 8 * std::pow(10, (la - lex) / 10), c1aB = 5.0 / 8 * std::pow(10, (lb - lex) / 10);
    // 4.34 is 10/ln 10, from the slope of the level against the hours, so these are in dB per
    // hour: about 1.09 and 0.22.
    const double c1bA = 4.34 * c1aA / 3, c1bB = 4.34 * c1aB / 5;
    const double rest = u1a * u1a + 0.7 * 0.7 + 1.0 * 1.0;
    // 0.25 and 0.0625 are the squares of the tasks' ±0.5 h and ±0.25 h.
    const double u = std::sqrt(c1aA * c1aA * rest + c1bA * c1bA * 0.25 + c1aB * c1aB * rest + c1bB * c1bB * 0.0625);
    EXPECT_NEAR(r.LEX8h, lex, 1e-9);
    EXPECT_NEAR(r.u, u, 1e-9);
    EXPECT_NEAR(r.U, 1.65 * u, 1e-9);
    // Rounded as a report gives them.
    EXPECT_NEAR(r.u, 1.20, 0.01);
    EXPECT_NEAR(r.U, 1.98, 0.01);
    ASSERT_EQ(r.tasks.size(), 2u);
    EXPECT_NEAR(r.tasks[0].c1a, c1aA, 1e-12);
    EXPECT_NEAR(r.tasks[1].c1b, c1bB, 1e-12);
    EXPECT_NEAR(r.tasks[0].u1a, u1a, 1e-12);
    EXPECT_NEAR(r.tasks[0].LEX8h, la + 10 * std::log10(3.0 / 8), 1e-9);
    EXPECT_TRUE(r.shortfalls.empty());
    EXPECT_EQ(CIso9612::Verdict(r.LEX8h), "at or above the lower exposure action value of 80 dB(A)");
}

TEST(Iso9612, ShortfallsOfThePlanAreSaid)
{
    CIso9612::Result r;
    std::string error;
    // Grinding has two samples 4 dB apart and so gives both shortfalls; office, with three samples
    // within 2 dB, gives none.
    ASSERT_TRUE(CIso9612::Work(Strategy::task, {Task("grinding", 2, 0, {90, 94}), Task("office", 6, 0, {60, 61, 62})},
                               r, error));
    ASSERT_EQ(r.shortfalls.size(), 2u);
    EXPECT_NE(r.shortfalls[0].find("\"grinding\": 2 measurements; the standard asks for three or more"),
              std::string::npos);
    EXPECT_NE(r.shortfalls[1].find("spread 4.0 dB"), std::string::npos);

    // A measurement of 3 min of a 2 h task is too short; of a 2 min task, whole.
    CIso9612::Task brief = Task("drilling", 2, 0, {90, 90, 90});
    brief.samples[1].hours = 0.05;
    CIso9612::Task whole = Task("tapping", 2.0 / 60, 0, {80, 80, 80});
    for (CIso9612::Sample& s : whole.samples)
        s.hours = 2.0 / 60;
    ASSERT_TRUE(CIso9612::Work(Strategy::task, {brief, whole}, r, error));
    // One entry, though r held two before: Work starts the list anew, and the tapping task adds
    // nothing to it.
    ASSERT_EQ(r.shortfalls.size(), 1u);
    EXPECT_NE(r.shortfalls[0].find("\"drilling\": measurement 2 lasts 3.0 min"), std::string::npos) << r.shortfalls[0];

    ASSERT_TRUE(CIso9612::Work(Strategy::job, {Task("fitter", 8, 0, {84, 85, 86})}, r, error));
    ASSERT_EQ(r.shortfalls.size(), 2u);
    EXPECT_NE(r.shortfalls[0].find("3 measurements; the job-based strategy asks for five or more"), std::string::npos);
    EXPECT_NE(r.shortfalls[1].find("0.75 h together"), std::string::npos);
    // Over a whole 8 h day the LEX,8h is the samples' energy mean.
    EXPECT_NEAR(r.LEX8h, 10 * std::log10((std::pow(10, 8.4) + std::pow(10, 8.5) + std::pow(10, 8.6)) / 3), 1e-9);
    // The scatter of the samples comes on top of the parts of 0.7 and 1.0 dB, so u must exceed
    // their root sum of squares, 1.22.
    EXPECT_GT(r.u, std::hypot(0.7, 1.0));
}

TEST(Iso9612, APlanThatCannotBeWorkedIsRefused)
{
    // The text in says is only part of the expected message, so the wording around it may change.
    const struct {
        std::vector<CIso9612::Task> tasks;
        const char* says;
    } cases[] = {
        {{}, "no task"},
        {{Task("idle", 2, 0, {})}, "\"idle\" has no measurement"},
        {{Task("a", 0, 0, {80})}, "hours must be above 0"},
        {{Task("a", 12, 0, {80}), Task("b", 12.5, 0, {80})}, "24.50 h, past the 24 h of a day"},
    };
    for (const auto& c : cases) {
        CIso9612::Result r;
        std::string error;
        EXPECT_FALSE(CIso9612::Work(Strategy::task, c.tasks, r, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(Iso9612, VerdictAgainstTheEuValues)
{
    EXPECT_EQ(CIso9612::Verdict(79.99), "below the lower exposure action value of 80 dB(A)");
    // Exactly 85 and exactly 87 already count as reached.
    EXPECT_NE(CIso9612::Verdict(85.0).find("upper exposure action value of 85"), std::string::npos);
    EXPECT_NE(CIso9612::Verdict(87.0).find("exposure limit value of 87"), std::string::npos);
}

}  // namespace
