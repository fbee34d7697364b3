// Which intervals a span leaves out (by the interval's middle) and how a
// span is typed.
#include "analysis/ExcludedSpans.h"

#include <gtest/gtest.h>

namespace {

// Interval i runs from i/10 to (i + 1)/10 s, so its middle is (i + 0.5)/10 s. The span's start
// belongs to it and its end does not: 1.05-2 takes interval 10, while 0-0.05 leaves interval 0,
// whose middle is 0.05 itself.
struct EdgeCase {
    double from_s, to_s;
    std::int64_t interval;
    bool out;
};

class SpanEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(SpanEdges, AnIntervalIsOutWhenItsMiddleLiesInTheSpan)
{
    const EdgeCase& c = GetParam();
    ExcludedSpans spans({ExcludedSpan{c.from_s, c.to_s, "test"}});
    EXPECT_EQ(spans.Excludes(c.interval), c.out) << "span " << c.from_s << "-" << c.to_s << ", interval " << c.interval;
}

// 1.04-2.06: interval 9 (middle 0.95) stays, 10 (1.05) to 20 (2.05) go, 21 (2.15) stays.
// 1.05-2: interval 10's middle is 1.05 itself, so it goes; 20's is 2.05, past the end.
INSTANTIATE_TEST_SUITE_P(Cases, SpanEdges,
                         ::testing::Values(EdgeCase{1.04, 2.06, 9, false}, EdgeCase{1.04, 2.06, 10, true},
                                           EdgeCase{1.04, 2.06, 15, true}, EdgeCase{1.04, 2.06, 20, true},
                                           EdgeCase{1.04, 2.06, 21, false}, EdgeCase{1.05, 2.0, 10, true},
                                           EdgeCase{1.05, 2.0, 19, true}, EdgeCase{1.05, 2.0, 20, false},
                                           EdgeCase{30, 40, 299, false}, EdgeCase{30, 40, 300, true},
                                           EdgeCase{30, 40, 399, true}, EdgeCase{30, 40, 400, false},
                                           EdgeCase{0, 0.05, 0, false}, EdgeCase{0, 0.06, 0, true}));

// The spans go in out of order and come back sorted by start, still three and with their own
// reasons: overlaps are not merged into one span. Their lengths add up to 10 + 10 + 40 = 60 s, but
// the union is 50 s long, so 500 intervals go and not 600.
TEST(ExcludedSpans, OverlappingSpansInAnyOrderLeaveOutTheirUnion)
{
    ExcludedSpans spans({ExcludedSpan{50, 60, "b"}, ExcludedSpan{10, 20, "a"}, ExcludedSpan{15, 55, "c"}});
    ASSERT_EQ(spans.Spans().size(), 3u);
    EXPECT_EQ(spans.Spans()[0].reason, "a");
    EXPECT_EQ(spans.Spans()[1].reason, "c");
    EXPECT_EQ(spans.Spans()[2].reason, "b");
    int out = 0;
    for (std::int64_t i = 0; i < 1000; ++i)
        out += spans.Excludes(i) ? 1 : 0;
    EXPECT_EQ(out, 500);  // 10 s to 60 s
    EXPECT_FALSE(spans.Excludes(99));
    EXPECT_TRUE(spans.Excludes(100));
    EXPECT_TRUE(spans.Excludes(599));
    EXPECT_FALSE(spans.Excludes(600));
    EXPECT_FALSE(ExcludedSpans().Excludes(0));
    EXPECT_TRUE(ExcludedSpans().Empty());
}

// from_s and to_s count where ok is true; the refused rows carry zeros that no check reads.
struct RangeCase {
    const char* text;
    bool ok;
    double from_s, to_s;
};

class Ranges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(Ranges, ParseOrSayWhy)
{
    const RangeCase& c = GetParam();
    // The ends start at -1, which no row expects, so a span that was written can be told from one
    // that was not. The reason is set beforehand because ParseRange must leave it alone.
    ExcludedSpan span{-1, -1, "kept"};
    std::string error;
    EXPECT_EQ(ExcludedSpans::ParseRange(c.text, span, error), c.ok) << c.text;
    if (c.ok) {
        // Compared without tolerance: the text must give the same double as the literal in the
        // table.
        EXPECT_EQ(span.from_s, c.from_s);
        EXPECT_EQ(span.to_s, c.to_s);
        EXPECT_EQ(span.reason, "kept");
        EXPECT_EQ(error, "");
    } else {
        EXPECT_EQ(span.from_s, -1);
        EXPECT_EQ(span.to_s, -1);
        EXPECT_NE(error, "") << c.text;
    }
}

// Refused are an end not after its start, a sign, a missing number, a second point, a leading
// space, a trailing unit and a number with no digit before its point. Zero is a valid start.
INSTANTIATE_TEST_SUITE_P(Cases, Ranges,
                         ::testing::Values(RangeCase{"30-40", true, 30, 40}, RangeCase{"1.04-2.06", true, 1.04, 2.06},
                                           RangeCase{"0-0.1", true, 0, 0.1}, RangeCase{"40-30", false, 0, 0},
                                           RangeCase{"30-30", false, 0, 0}, RangeCase{"-5-3", false, 0, 0},
                                           RangeCase{"30", false, 0, 0}, RangeCase{"30-", false, 0, 0},
                                           RangeCase{"", false, 0, 0}, RangeCase{"1.2.3-4", false, 0, 0},
                                           RangeCase{"a-b", false, 0, 0}, RangeCase{" 30-40", false, 0, 0},
                                           RangeCase{"30-40s", false, 0, 0}, RangeCase{".5-1", false, 0, 0}));

}  // namespace
