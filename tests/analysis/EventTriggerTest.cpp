#include "analysis/EventTrigger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Kind = CEventTrigger::Change::Kind;

// A block at `laf` dB in every level (the watched one among them), its own
// Leq `laeq`, and a C peak when given.
BlockLevels Block(float laf, float laeq, float peak = BlockLevels::kNoPeak)
{
    BlockLevels b;
    for (int p = 0; p < 3; ++p)
        b.F[p] = b.S[p] = b.I[p] = laf;
    b.LAeq = laeq;
    b.LCpeak = peak;
    return b;
}

EventTriggers LevelTrigger(double level, double seconds)
{
    EventTriggers t;
    t.levelOn = true;
    t.level = level;
    t.seconds = seconds;
    t.markerOn = false;
    return t;
}

struct Feeder {
    explicit Feeder(const EventTriggers& t) : trigger(t) {}
    // `count` blocks at the same levels; the changes they made.
    void Feed(int count, const BlockLevels& b)
    {
        for (int i = 0; i < count; ++i)
            trigger.Add(next++, b);
        for (auto& c : trigger.Take())
            changes.push_back(c);
    }
    std::vector<CEventTrigger::Change> Ended() const
    {
        std::vector<CEventTrigger::Change> out;
        for (const auto& c : changes)
            if (c.kind == Kind::ended)
                out.push_back(c);
        return out;
    }
    CEventTrigger trigger;
    std::int64_t next = 0;
    std::vector<CEventTrigger::Change> changes;
};

// A level above L for T exactly is an event; a block less is none. The
// event starts at the first block above and ends at the first one not.
TEST(EventTrigger, ALevelMustStayAboveForTheWholeDuration)
{
    struct Case {
        const char* name;
        int blocksAbove;
        double seconds;
        bool event;
    };
    for (const Case& c : {Case{"exactly 1 s", 100, 1.0, true}, Case{"just under 1 s", 99, 1.0, false},
                          Case{"longer", 250, 1.0, true}, Case{"0 s: one block", 1, 0.0, true},
                          Case{"2.5 s exactly", 250, 2.5, true}, Case{"just under 2.5 s", 249, 2.5, false}}) {
        Feeder run(LevelTrigger(85.0, c.seconds));
        run.Feed(50, Block(60.0f, 60.0f));
        run.Feed(c.blocksAbove, Block(90.0f, 90.0f));
        run.Feed(50, Block(60.0f, 60.0f));
        const auto ended = run.Ended();
        ASSERT_EQ(ended.size(), c.event ? 1u : 0u) << c.name;
        if (!c.event)
            continue;
        EXPECT_EQ(run.changes.front().kind, Kind::started) << c.name;
        // Told as started once it had lasted T: at its start's block + T.
        EXPECT_EQ(run.changes.front().event.startBlock, 50) << c.name;
        EXPECT_EQ(ended[0].event.startBlock, 50) << c.name;
        EXPECT_EQ(ended[0].event.endBlock, 50 + c.blocksAbove) << c.name;
        EXPECT_DOUBLE_EQ(ended[0].event.maximum, 90.0) << c.name;
        EXPECT_NEAR(ended[0].event.LAeq, 90.0, 1e-9) << c.name;
        EXPECT_EQ(ended[0].event.trigger, "level");
    }
}

TEST(EventTrigger, TheLevelIsTheChosenWeightingAndTimeAndAtLIsNotAbove)
{
    EventTriggers t = LevelTrigger(85.0, 0.1);
    t.weighting = EventTriggers::C;
    t.time = EventTriggers::S;
    Feeder run(t);
    BlockLevels b = Block(60.0f, 60.0f);
    b.S[EventTriggers::C] = 85.0f;  // at L: not above
    run.Feed(20, b);
    EXPECT_TRUE(run.changes.empty());
    b.S[EventTriggers::C] = 85.5f;
    b.F[EventTriggers::A] = 50.0f;  // another level does not matter
    run.Feed(20, b);
    run.Feed(1, Block(60.0f, 60.0f));
    ASSERT_EQ(run.Ended().size(), 1u);
    EXPECT_EQ(run.Ended()[0].event.detail, "LCS above 85.0 dB for 0.1 s");
    EXPECT_EQ(run.Ended()[0].event.endBlock, 40);
}

// The event's LAeq is the energy mean of its blocks' own Leq, its maximum
// the watched level's largest.
TEST(EventTrigger, AnEventsLaeqIsTheEnergyOverItsBlocks)
{
    Feeder run(LevelTrigger(80.0, 0.0));
    run.Feed(10, Block(70.0f, 70.0f));
    run.Feed(30, Block(90.0f, 90.0f));
    run.Feed(10, Block(95.0f, 80.0f));
    run.Feed(10, Block(70.0f, 70.0f));
    ASSERT_EQ(run.Ended().size(), 1u);
    const DetectedEvent e = run.Ended()[0].event;
    EXPECT_EQ(e.startBlock, 10);
    EXPECT_EQ(e.endBlock, 50);
    EXPECT_DOUBLE_EQ(e.maximum, 95.0);
    EXPECT_NEAR(e.LAeq, 10.0 * std::log10((30 * 1e9 + 10 * 1e8) / 40.0), 1e-9);
}

// A C peak above P starts an event at once; another within the post time
// keeps it open; it ends after the post time without one, at the end of
// the last peak's block.
TEST(EventTrigger, APeakEventEndsAfterThePostTimeWithoutAnother)
{
    EventTriggers t;
    t.peakOn = true;
    t.peak = 135.0;
    t.post_s = 0.5;  // 50 blocks
    Feeder run(t);
    run.Feed(10, Block(70.0f, 70.0f, 120.0f));
    run.Feed(1, Block(90.0f, 90.0f, 136.0f));  // block 10
    ASSERT_EQ(run.changes.size(), 1u);
    EXPECT_EQ(run.changes[0].kind, Kind::started);
    EXPECT_EQ(run.changes[0].event.startBlock, 10);
    run.Feed(49, Block(70.0f, 70.0f));         // 11..59: post time not yet over
    run.Feed(1, Block(90.0f, 90.0f, 140.0f));  // block 60, 50 blocks after the first: still open
    EXPECT_TRUE(run.Ended().empty());
    run.Feed(49, Block(70.0f, 70.0f, 135.0f));  // 61..109: at P is not above
    EXPECT_TRUE(run.Ended().empty());
    run.Feed(1, Block(70.0f, 70.0f));  // block 110: 50 blocks since the last
    ASSERT_EQ(run.Ended().size(), 1u);
    const DetectedEvent e = run.Ended()[0].event;
    EXPECT_EQ(e.trigger, "peak");
    EXPECT_EQ(e.detail, "LCpeak above 135.0 dB");
    EXPECT_EQ(e.startBlock, 10);
    EXPECT_EQ(e.endBlock, 61);
    EXPECT_DOUBLE_EQ(e.maximum, 140.0);
    EXPECT_NEAR(e.LAeq, 10.0 * std::log10((2 * 1e9 + 49 * 1e7) / 51.0), 1e-9);
    // A new peak after that is a new event.
    run.Feed(1, Block(90.0f, 90.0f, 137.0f));
    EXPECT_EQ(run.changes.back().kind, Kind::started);
    EXPECT_NE(run.changes.back().id, run.Ended()[0].id);
}

TEST(EventTrigger, AMarkerIsAnEventAtTheTapWithTheLevelsHeardLast)
{
    EventTriggers t;  // the marker is on by default
    Feeder run(t);
    run.trigger.Marker(3);
    EXPECT_TRUE(run.trigger.Take().empty()) << "nothing heard yet";
    run.Feed(20, Block(72.5f, 71.0f));
    run.trigger.Marker(3);
    run.Feed(0, Block(0, 0));
    ASSERT_EQ(run.Ended().size(), 1u);
    const DetectedEvent e = run.Ended()[0].event;
    EXPECT_EQ(e.trigger, "marker");
    EXPECT_EQ(e.detail, "marker 3");
    EXPECT_EQ(e.startBlock, 20);
    EXPECT_EQ(e.endBlock, 20);
    EXPECT_DOUBLE_EQ(e.maximum, 72.5);
    EXPECT_DOUBLE_EQ(e.LAeq, 71.0);

    t.markerOn = false;
    run.trigger.Set(t);
    run.trigger.Marker(4);
    EXPECT_TRUE(run.trigger.Take().empty()) << "the marker trigger is off";
}

// Stopping ends the open event at the last block heard; one not yet long
// enough was never an event.
TEST(EventTrigger, FinishEndsOpenEventsAndForgetsShortOnes)
{
    Feeder run(LevelTrigger(80.0, 1.0));
    run.Feed(150, Block(90.0f, 90.0f));
    run.trigger.Finish();
    run.Feed(0, Block(0, 0));
    ASSERT_EQ(run.Ended().size(), 1u);
    EXPECT_EQ(run.Ended()[0].event.endBlock, 150);

    Feeder brief(LevelTrigger(80.0, 1.0));
    brief.Feed(99, Block(90.0f, 90.0f));
    brief.trigger.Finish();
    brief.Feed(0, Block(0, 0));
    EXPECT_TRUE(brief.changes.empty());
}

TEST(EventTrigger, TriggersOutOfTheirBoundsAreNamed)
{
    struct Case {
        void (*spoil)(EventTriggers&);
        const char* says;
    };
    for (const Case& c : {Case{[](EventTriggers& t) { t.level = 201; }, "the level must lie"},
                          Case{[](EventTriggers& t) { t.level = std::nan(""); }, "the level must lie"},
                          Case{[](EventTriggers& t) { t.peak = -1; }, "the peak level must lie"},
                          Case{[](EventTriggers& t) { t.seconds = 61; }, "the level's duration must lie"},
                          Case{[](EventTriggers& t) { t.pre_s = -0.5; }, "the pre-trigger time must lie"},
                          Case{[](EventTriggers& t) { t.post_s = INFINITY; }, "the post-trigger time must lie"}}) {
        EventTriggers t;
        EXPECT_EQ(t.Problem(), "");
        c.spoil(t);
        EXPECT_EQ(t.Problem().rfind(c.says, 0), 0u) << t.Problem();
    }
}

}  // namespace
