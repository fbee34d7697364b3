#include "tools/analyze/Prefetcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

namespace {

// A source of the numbers 0, 1, 2, ... (as 16-bit samples) in pieces of
// uneven sizes, up to total, then its end; it notes every call made after
// its end and from another thread than the first.
struct Counting {
    explicit Counting(std::size_t samples) : total(samples) {}

    std::size_t total;
    std::size_t next = 0;
    int calls = 0;
    int afterEnd = 0;
    int elsewhere = 0;
    std::thread::id caller;

    std::size_t operator()(std::int16_t* out, std::size_t count)
    {
        if (calls++ == 0)
            caller = std::this_thread::get_id();
        elsewhere += std::this_thread::get_id() != caller ? 1 : 0;
        if (next >= total) {
            ++afterEnd;
            return 0;
        }
        std::size_t n = std::min({count, total - next, 1 + next % 977});
        for (std::size_t i = 0; i < n; ++i)
            out[i] = static_cast<std::int16_t>(next + i);
        next += n;
        return n;
    }
};

// Every sample once and in order, whatever the reader asks for at a time,
// and 0 from then on.
TEST(Prefetcher, HandsOnEverySampleInOrderThenItsEnd)
{
    for (std::size_t ask : {1u, 441u, 4410u, 20000u}) {
        Counting source(100000);
        std::vector<std::int16_t> got;
        {
            Prefetcher p([&source](std::int16_t* out, std::size_t count) { return source(out, count); });
            std::vector<std::int16_t> buf(ask);
            for (std::size_t n; (n = p.Read(buf.data(), buf.size())) > 0;) {
                ASSERT_LE(n, ask);
                got.insert(got.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
            }
            EXPECT_EQ(p.Read(buf.data(), buf.size()), 0u);
        }
        ASSERT_EQ(got.size(), 100000u) << "reading " << ask << " at a time";
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], static_cast<std::int16_t>(i)) << i;
        EXPECT_EQ(source.afterEnd, 1) << "the source is asked once for its end";
        EXPECT_EQ(source.elsewhere, 0);
    }
}

// A reader that stops early does not wait for the source's end: the thread
// stops once its blocks are taken no more.
TEST(Prefetcher, StopsWhenTheReaderGoesBeforeTheEnd)
{
    std::atomic<std::size_t> produced{0};
    {
        Prefetcher p([&produced](std::int16_t* out, std::size_t count) {
            std::fill(out, out + count, std::int16_t{7});
            produced += count;
            return count;  // never ends
        });
        std::int16_t buf[100];
        ASSERT_EQ(p.Read(buf, 100), 100u);
        EXPECT_EQ(buf[99], 7);
    }
    EXPECT_GT(produced.load(), 0u);
    EXPECT_LT(produced.load(), std::size_t{1} << 20) << "a few blocks ahead, no more";
}

TEST(Prefetcher, AnEmptySourceEndsAtOnce)
{
    Counting source(0);
    Prefetcher p([&source](std::int16_t* out, std::size_t count) { return source(out, count); });
    std::int16_t buf[8];
    EXPECT_EQ(p.Read(buf, 8), 0u);
    EXPECT_EQ(p.Read(buf, 8), 0u);
}

}  // namespace
