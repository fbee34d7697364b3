#include "host/web/RateLimiter.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(RateLimiter, ABurstOfTwoSecondsPassesThenTheRate)
{
    web::RateLimiter limit(5);
    auto t = web::RateLimiter::Clock::time_point{} + 1h;
    int passed = 0;
    for (int i = 0; i < 20; ++i)
        passed += limit.Allow("10.0.0.1", t);
    EXPECT_EQ(passed, 10);
    // A client of its own, and refills of one every 200 ms.
    EXPECT_TRUE(limit.Allow("10.0.0.2", t));
    EXPECT_FALSE(limit.Allow("10.0.0.1", t + 199ms));
    EXPECT_TRUE(limit.Allow("10.0.0.1", t + 200ms));
    EXPECT_FALSE(limit.Allow("10.0.0.1", t + 200ms));
    // Never more than the burst, however long the client was away.
    passed = 0;
    for (int i = 0; i < 20; ++i)
        passed += limit.Allow("10.0.0.1", t + 1h);
    EXPECT_EQ(passed, 10);
}

TEST(RateLimiter, NoRateIsNoLimit)
{
    web::RateLimiter limit(0);
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(limit.Allow("10.0.0.1"));
}

TEST(RateLimiter, ManyClientsAreForgottenButNotABusyOne)
{
    web::RateLimiter limit(1);
    auto t = web::RateLimiter::Clock::time_point{} + 1h;
    EXPECT_TRUE(limit.Allow("busy", t));
    EXPECT_TRUE(limit.Allow("busy", t));
    // A flood of addresses seen once each, all within the busy client's
    // two seconds: the table stays bounded.
    for (int i = 0; i < 3 * int(web::RateLimiter::kMaxClients); ++i) {
        EXPECT_TRUE(limit.Allow("c" + std::to_string(i), t));
        ASSERT_LE(limit.Clients(), web::RateLimiter::kMaxClients);
    }
    // The busy client is still held to its rate.
    EXPECT_FALSE(limit.Allow("busy", t));
}

}  // namespace
