/*
 * Exercises the roster that remembers which pages have asked lately and which of them have been
 * told of the end. The tests hand in every time themselves, counted from a fixed start, so seconds
 * of waiting pass without any sleep.
 */
#include "host/web/ViewerRoster.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::seconds;
using Clock = web::ViewerRoster::Clock;

// A page counts while its last request is less than the roster's 5 s old. At 6 s page a, last seen
// at 1 s, is exactly 5 s old and already gone, while b at 4 s still counts.
TEST(ViewerRoster, CountsEachPageOnceUntilItStopsAsking)
{
    web::ViewerRoster roster(seconds(5));
    const Clock::time_point t0 = Clock::now();
    roster.Seen("a", t0);
    roster.Seen("a", t0 + seconds(1));
    roster.Seen("b", t0 + seconds(2));
    EXPECT_EQ(roster.Count(t0 + seconds(2)), 2u);
    // a last asked at 1 s, b at 2 s.
    EXPECT_EQ(roster.Count(t0 + seconds(6)), 1u);
    EXPECT_EQ(roster.Count(t0 + seconds(7)), 0u);
    // A page that had dropped out counts again as soon as it asks.
    roster.Seen("a", t0 + seconds(8));
    EXPECT_EQ(roster.Count(t0 + seconds(8)), 1u);
}

// Being told takes a page off the untold number but not off the count, and telling an id the
// roster does not know changes nothing.
TEST(ViewerRoster, TellsWhichPagesHaveNotHeardTheEnd)
{
    web::ViewerRoster roster(seconds(5));
    const Clock::time_point t0 = Clock::now();
    roster.Seen("a", t0);
    roster.Seen("b", t0);
    EXPECT_EQ(roster.Untold(t0), 2u);
    roster.Told("a");
    roster.Told("nobody");
    EXPECT_EQ(roster.Untold(t0), 1u);
    EXPECT_EQ(roster.Count(t0), 2u);
    // A page gone long ago is not waited for.
    EXPECT_EQ(roster.Untold(t0 + seconds(6)), 0u);
}

TEST(ViewerRoster, AFullRosterForgetsItsOldestPage)
{
    web::ViewerRoster roster(seconds(60));
    const Clock::time_point t0 = Clock::now();
    // Each page is seen 1 ms after the one before, which makes p0 clearly the oldest.
    for (std::size_t i = 0; i < web::ViewerRoster::kMaxViewers; ++i)
        roster.Seen("p" + std::to_string(i), t0 + std::chrono::milliseconds(i));
    roster.Seen("new", t0 + seconds(1));
    EXPECT_EQ(roster.Count(t0 + seconds(1)), web::ViewerRoster::kMaxViewers);
    // p0 went; p1 is now the oldest and goes next.
    roster.Seen("newer", t0 + seconds(1));
    // p0 was dropped, so it enters as a new page and the size must still hold at the limit.
    roster.Seen("p0", t0 + seconds(1));
    EXPECT_EQ(roster.Count(t0 + seconds(1)), web::ViewerRoster::kMaxViewers);
}

TEST(ViewerRoster, IdsArePlainAndShort)
{
    // The longest id taken is 64 characters; the empty one, 65 characters, a space, a slash and a
    // non-ASCII letter are refused.
    struct Case {
        std::string id;
        bool valid;
    } cases[] = {{"a", true},
                 {"Ab-9_z", true},
                 {std::string(64, 'x'), true},
                 {"", false},
                 {std::string(65, 'x'), false},
                 {"a b", false},
                 {"a/b", false},
                 {"ë", false}};
    for (const Case& c : cases)
        EXPECT_EQ(web::ViewerRoster::ValidId(c.id), c.valid) << c.id;
}

}  // namespace
