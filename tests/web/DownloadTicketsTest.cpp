/*
 * Checks that a download ticket opens only the file and format it was issued for, until it
 * expires, and that the store stays bounded. Time is passed in as a value, so expiry is tested
 * without waiting.
 */
#include "host/web/DownloadTickets.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using web::DownloadTickets;

TEST(DownloadTickets, ATicketIsForItsFileAndFormatForAWhile)
{
    DownloadTickets tickets(60s);
    auto t = DownloadTickets::Clock::time_point{} + 1h;
    std::string error;
    std::optional<std::string> a = tickets.Issue("\\a.tvk", "csv", error, t);
    ASSERT_TRUE(a) << error;
    EXPECT_GE(a->size(), 32u);
    EXPECT_TRUE(tickets.Valid(*a, "\\a.tvk", "csv", t + 59s));
    // The lifetime's end is exclusive: 59 s after issue still passes, 60 s does not.
    EXPECT_FALSE(tickets.Valid(*a, "\\a.tvk", "csv", t + 60s));
    EXPECT_FALSE(tickets.Valid(*a, "\\b.tvk", "csv", t));
    EXPECT_FALSE(tickets.Valid(*a, "\\a.tvk", "tvk", t));
    EXPECT_FALSE(tickets.Valid(a->substr(1), "\\a.tvk", "csv", t));
    EXPECT_FALSE(tickets.Valid("", "\\a.tvk", "csv", t));
    // Same file, format and instant, yet the ticket must differ.
    std::optional<std::string> b = tickets.Issue("\\a.tvk", "csv", error, t);
    ASSERT_TRUE(b);
    EXPECT_NE(*a, *b);
}

TEST(DownloadTickets, NoMoreThanTheirMaximumAreKeptTheOldestGoingFirst)
{
    DownloadTickets tickets;
    auto t = DownloadTickets::Clock::time_point{} + 1h;
    std::string error;
    std::optional<std::string> first = tickets.Issue("\\a.tvk", "tvk", error, t);
    ASSERT_TRUE(first);
    std::optional<std::string> last;
    // With the first, this issues one ticket more than fits. All share one instant, so the first
    // is lost to the bound and not to its age.
    for (std::size_t i = 0; i < DownloadTickets::kMaxTickets; ++i)
        last = tickets.Issue("\\a.tvk", "tvk", error, t);
    EXPECT_FALSE(tickets.Valid(*first, "\\a.tvk", "tvk", t));
    EXPECT_TRUE(tickets.Valid(*last, "\\a.tvk", "tvk", t));
}

}  // namespace
