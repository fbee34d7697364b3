#include "display/FormatMetric.h"
#include "analysis/IntervalRecord.h"
#include "display/MetricCode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A record whose every level is different, so a code that reads the wrong
// field shows the wrong number.
IntervalRecord Distinct()
{
    IntervalRecord r;
    std::memset(&r, 0, sizeof r);
    auto group = [](LevelGroup& g, float base) {
        g.F = base + 0.1f;
        g.S = base + 1.2f;
        g.I = base + 2.3f;
        g.pks = base + 3.4f;
        g.pk = base + 4.5f;
        g.eqs = base + 5.6f;
        g.eq = base + 6.7f;
    };
    group(r.levelA, 10);
    group(r.levelC, 30);
    group(r.levelZ, 50);
    for (int k = 0; k < kBandCount; ++k) {
        r.bandEq[k] = 70.0f + float(k);        // 8 kHz 70, ..., 31.5 Hz 78
        r.bandEqs[k] = 90.0f + float(k) / 10;  // 8 kHz 90.0, ..., 31.5 Hz 90.8
    }
    return r;
}

struct CodeCase {
    unsigned code;
    const char* label;
    const char* value;  // from Distinct()
};

// Every code: its label and the field it reads. Note the peaks of Z (18 pk,
// 19 pks) against those of A and C (pks before pk).
constexpr CodeCase kCodes[] = {
    {1, "LAF", "10.1"},    {2, "LAS", "11.2"},   {3, "LAI", "12.3"},    {4, "LApks", "13.4"},  {5, "LApk", "14.5"},
    {6, "LAeqs", "15.6"},  {7, "LAeq", "16.7"},  {8, "LCF", "30.1"},    {9, "LCS", "31.2"},    {10, "LCI", "32.3"},
    {11, "LCpks", "33.4"}, {12, "LCpk", "34.5"}, {13, "LCeqs", "35.6"}, {14, "LCeq", "36.7"},  {15, "LZF", "50.1"},
    {16, "LZS", "51.2"},   {17, "LZI", "52.3"},  {18, "LZpk", "54.5"},  {19, "LZpks", "53.4"}, {20, "LZeqs", "55.6"},
    {21, "LZeq", "56.7"},  {22, "dB", "78.0"},   {23, "dB", "77.0"},    {26, "dB", "74.0"},    {30, "dB", "70.0"},
    {31, "dB", "90.8"},    {35, "dB", "90.4"},   {39, "dB", "90.0"},
};

TEST(FormatMetric, EveryCodeReadsItsFieldAndShowsItsLabel)
{
    const IntervalRecord r = Distinct();
    for (const CodeCase& c : kCodes) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        EXPECT_EQ(FormatMetric(&r, c.code, true, true), std::string(c.value) + " " + c.label);
        EXPECT_EQ(FormatMetric(&r, c.code, true, false), c.value);
        EXPECT_EQ(FormatMetric(&r, c.code, false, true), c.label);
        EXPECT_EQ(MetricLabel(c.code), c.label);
    }
}

TEST(FormatMetric, CodesOutsideTheTableShowZeroAndNoLabel)
{
    const IntervalRecord r = Distinct();
    for (unsigned code : {0u, 40u, 41u, 255u, 0xFFFFFFFFu}) {
        SCOPED_TRACE("code " + std::to_string(code));
        EXPECT_EQ(FormatMetric(&r, code, true, false), "0.0");
        EXPECT_EQ(FormatMetric(&r, code, false, true), "");
        // The space stays: the label is empty, not left out.
        EXPECT_EQ(FormatMetric(&r, code, true, true), "0.0 ");
        EXPECT_EQ(MetricField(r, code), nullptr);
    }
}

TEST(FormatMetric, WithoutANewestRecordTheValueReadsZero)
{
    struct Case {
        unsigned code;
        bool withValue, withLabel;
        const char* text;
    };
    const Case cases[] = {
        {7, true, true, "0.0 LAeq"}, {7, true, false, "0.0"}, {7, false, true, "LAeq"},
        {22, true, true, "0.0 dB"},  {0, true, true, "0.0 "}, {7, false, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatMetric(nullptr, c.code, c.withValue, c.withLabel), c.text) << "code " << c.code;
}

TEST(FormatMetric, BothFlagsOffGiveTheEmptyText)
{
    const IntervalRecord r = Distinct();
    for (unsigned code : {0u, 1u, 21u, 39u, 40u})
        EXPECT_EQ(FormatMetric(&r, code, false, false), "");
}

TEST(FormatMetric, ValuesAreWidenedToDoubleBeforeFormatting)
{
    struct Case {
        float stored;
        const char* text;
    };
    // -0.04 keeps its sign; 64.23 reads 64.2; the float nearest 72.45 lies
    // below it and reads 72.4, the one nearest 0.05 above it and reads 0.1;
    // 0.25 is exact and rounds to even.
    const Case cases[] = {
        {-0.04f, "-0.0"}, {64.23f, "64.2"},   {72.45f, "72.4"},  {0.05f, "0.1"},
        {0.25f, "0.2"},   {-12.35f, "-12.4"}, {140.0f, "140.0"},
    };
    IntervalRecord r = Distinct();
    for (const Case& c : cases) {
        r.levelA.eq = c.stored;
        EXPECT_EQ(FormatMetric(&r, 7, true, false), c.text) << c.stored;
    }
}

}  // namespace
