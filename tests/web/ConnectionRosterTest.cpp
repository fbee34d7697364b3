#include "host/web/ConnectionRoster.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using namespace std::chrono_literals;
using web::ConnectionRoster;

// A roster whose cuts are written down, on a clock of the test's own.
struct Roster {
    explicit Roster(std::size_t perAddress, std::size_t total = 100)
        : roster({perAddress, total, 5s},
                 {[this](int fd) { cut.push_back(fd); }, [this](int fd) { return arriving.count(fd) > 0; }})
    {
    }
    void Open(int fd, const char* address) { roster.Opened(Key(fd), fd, address, t0); }
    static const void* Key(int fd) { return reinterpret_cast<const void*>(std::uintptr_t(fd)); }

    ConnectionRoster::Clock::time_point t0 = ConnectionRoster::Clock::time_point{} + 1h;
    std::vector<int> cut;
    std::set<int> arriving;  // sockets with bytes waiting
    ConnectionRoster roster;
};

TEST(ConnectionRoster, AConnectionWithoutAWholeRequestIsCutAtItsDeadline)
{
    Roster r(10);
    r.Open(1, "127.0.0.1");
    r.Open(2, "127.0.0.1");
    r.roster.Busy(Roster::Key(2));
    EXPECT_EQ(r.roster.Overdue(r.t0 + 4s), 0u);
    EXPECT_EQ(r.roster.Overdue(r.t0 + 5s), 1u);
    EXPECT_EQ(r.cut, std::vector<int>{1});
    // Answered, it has its time again for the next request.
    r.roster.Idle(Roster::Key(2), r.t0 + 60s);
    EXPECT_EQ(r.roster.Overdue(r.t0 + 64s), 0u);
    EXPECT_EQ(r.roster.Overdue(r.t0 + 65s), 1u);
    EXPECT_EQ(r.cut, (std::vector<int>{1, 2}));
    // Cut once only, however long the library takes to close it.
    EXPECT_EQ(r.roster.Overdue(r.t0 + 99s), 0u);
    EXPECT_EQ(r.roster.Count(), 0u);
}

// Waiting connections are not held against their address; requests in
// progress are, unless they have shown the token.
TEST(ConnectionRoster, AnAddressHoldsItsShareOfRequestsInProgress)
{
    Roster r(2);
    for (int fd = 1; fd <= 6; ++fd)
        r.Open(fd, "127.0.0.1");
    r.Open(9, "127.0.0.9");
    EXPECT_TRUE(r.cut.empty());
    EXPECT_TRUE(r.roster.Busy(Roster::Key(1)));
    EXPECT_TRUE(r.roster.Busy(Roster::Key(2)));
    EXPECT_FALSE(r.roster.Busy(Roster::Key(3)));
    EXPECT_TRUE(r.roster.Busy(Roster::Key(9)));  // another address
    r.roster.Trusted(Roster::Key(4));
    EXPECT_TRUE(r.roster.Busy(Roster::Key(4)));
    // Answered or closed, a request in progress makes room.
    r.roster.Idle(Roster::Key(3), r.t0);
    r.roster.Idle(Roster::Key(1), r.t0);
    EXPECT_TRUE(r.roster.Busy(Roster::Key(5)));
    r.roster.Closed(Roster::Key(2));
    EXPECT_TRUE(r.roster.Busy(Roster::Key(6)));
    EXPECT_TRUE(r.cut.empty());
}

TEST(ConnectionRoster, PastTheTotalTheLongestWaitingConnectionMakesRoom)
{
    Roster r(10, 4);
    r.Open(1, "127.0.1.1");
    r.Open(2, "127.0.1.2");
    r.Open(3, "127.0.1.3");
    r.Open(4, "127.0.1.4");
    r.roster.Busy(Roster::Key(1));
    r.roster.Trusted(Roster::Key(2));
    r.arriving.insert(3);
    // 1 is in a request, 2 has shown the token, 3 has a request arriving.
    r.Open(5, "127.0.0.1");
    EXPECT_EQ(r.cut, std::vector<int>{4});
    r.roster.Busy(Roster::Key(5));
    r.Open(6, "127.0.0.1");
    EXPECT_EQ(r.cut, (std::vector<int>{4, 6}));
    EXPECT_EQ(r.roster.Count(), 4u);
}

}  // namespace
