#include "analysis/DelayLine.h"
#include "analysis/FilterDesign.h"
#include "analysis/LevelAnalyzer.h"
#include "tests/analysis/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

std::vector<std::int16_t> Ramp(int n, int from = 1)
{
    std::vector<std::int16_t> v(static_cast<std::size_t>(n));
    std::iota(v.begin(), v.end(), static_cast<std::int16_t>(from));
    return v;
}

void ExpectMirrorIntact(const DelayLine& line)
{
    for (int i = 0; i < line.Mirror(); ++i)
        ASSERT_EQ(line.StorageAt(line.Capacity() + i), line.StorageAt(i)) << "mirror position " << i;
}

TEST(DelayLine, StartsEmptyWithItsGeometry)
{
    DelayLine line;
    EXPECT_EQ(line.Capacity(), 1024);
    EXPECT_EQ(line.Mirror(), 256);
    EXPECT_EQ(line.WritePos(), 0);
    for (int k = 0; k < DelayLine::kReaders; ++k) {
        EXPECT_EQ(line.Available(k), 0);
        EXPECT_EQ(line.ReadPos(k), 0);
    }
    for (int i = 0; i < 1280; ++i)
        ASSERT_EQ(line.StorageAt(i), 0);
}

TEST(DelayLine, WritingSixHundredSamplesWritesFiveHundredTwelve)
{
    DelayLine line;
    auto v = Ramp(600);
    EXPECT_EQ(line.Write(v.data(), 600), 512);
    EXPECT_EQ(line.WritePos(), 512);
    EXPECT_EQ(line.Available(0), 512);
    EXPECT_EQ(line.StorageAt(511), 512);
    EXPECT_EQ(line.StorageAt(512), 0);
    EXPECT_EQ(line.Write(v.data(), 0), 0);
    EXPECT_EQ(line.WritePos(), 512);
}

TEST(DelayLine, WriteCrossingTheEndContinuesAtTheStartAndRefreshesTheMirror)
{
    DelayLine line;
    auto fill = Ramp(512, 1);
    line.Write(fill.data(), 512);
    line.Write(fill.data(), 500);  // write position 1012
    ExpectMirrorIntact(line);
    auto cross = Ramp(100, 5000);
    EXPECT_EQ(line.Write(cross.data(), 100), 100);
    EXPECT_EQ(line.WritePos(), 88);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(line.StorageAt(1012 + i), 5000 + i);
    for (int i = 0; i < 88; ++i) {
        EXPECT_EQ(line.StorageAt(i), 5012 + i);
        EXPECT_EQ(line.StorageAt(1024 + i), 5012 + i) << "mirror " << i;
    }
    EXPECT_EQ(line.StorageAt(1024 + 88), 89);  // older ring content, still mirrored
    ExpectMirrorIntact(line);
}

TEST(DelayLine, WriteEndingAtTheEndWrapsOnTheNextWrite)
{
    DelayLine line;
    auto v = Ramp(512, 1);
    line.Write(v.data(), 512);
    line.Write(v.data(), 512);
    EXPECT_EQ(line.WritePos(), 1024);
    line.Write(v.data(), 3);
    EXPECT_EQ(line.WritePos(), 3);
    EXPECT_EQ(line.StorageAt(0), 1);
    ExpectMirrorIntact(line);
}

TEST(DelayLine, MirrorRepeatsTheRingStartAfterAnyWrites)
{
    DelayLine line;
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> size(1, 600);
    for (int i = 0; i < 200; ++i) {
        auto v = Ramp(size(rng), i * 7);
        line.Write(v.data(), static_cast<int>(v.size()));
        ExpectMirrorIntact(line);
    }
}

TEST(DelayLine, OverrunReaderMovesToTheOldestSampleHeld)
{
    DelayLine line;
    auto v = Ramp(512);
    line.Write(v.data(), 512);
    line.Write(v.data(), 512);
    EXPECT_EQ(line.Available(2), 1024);
    EXPECT_EQ(line.ReadPos(2), 0);  // not yet overrun
    line.Write(v.data(), 100);
    for (int k = 0; k < DelayLine::kReaders; ++k) {
        EXPECT_EQ(line.Available(k), 1024);
        EXPECT_EQ(line.ReadPos(k), 100);  // the position written next
    }
}

struct HeldBackCase {
    int written;
    int expected;  // outputs (Decimate) or samples consumed (BandEnergy)
    int step;      // band step; 0 for the decimator
};

// "decimatorAfter74", "bandStep6After104".
std::string Name(const HeldBackCase& c)
{
    return (c.step == 0 ? std::string("decimator") : "bandStep" + std::to_string(c.step)) + "After" +
        std::to_string(c.written);
}
void PrintTo(const HeldBackCase& c, std::ostream* os) { *os << Name(c); }

class HeldBack : public ::testing::TestWithParam<HeldBackCase> {};

// The decimator keeps 75 samples ahead of its reader and yields one output
// per two more; the band filter keeps 2H - 1 = 99 ahead and one output per
// step more.
TEST_P(HeldBack, OutputsStartOnlyPastTheHeldBackSamples)
{
    const HeldBackCase& c = GetParam();
    DelayLine line, target;
    signals::Tone tone(1000.0, 8000.0);
    auto v = tone.Next(c.written);
    for (int done = 0; done < c.written; done += 512)
        line.Write(v.data() + done, std::min(512, c.written - done));
    if (c.step == 0) {
        EXPECT_EQ(line.Decimate(target, 441), c.expected);
        EXPECT_EQ(target.Available(0), c.expected);
        EXPECT_EQ(line.Available(0), c.written - 2 * c.expected);
    } else {
        filterdesign::OctaveBandDesign d = filterdesign::DesignOctaveBand(0);
        float out = -1.0f;
        EXPECT_EQ(line.BandEnergy(1, out, d.coef, 50, d.norm, 441, c.step), c.expected);
        EXPECT_EQ(line.Available(1), c.written - c.expected);
        if (c.expected == 0)
            EXPECT_EQ(out, -1.0f) << "out is left alone without an output";
        else
            EXPECT_GT(out, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(DelayLine, HeldBack,
                         ::testing::Values(HeldBackCase{74, 0, 0}, HeldBackCase{75, 0, 0}, HeldBackCase{76, 0, 0},
                                           HeldBackCase{77, 1, 0}, HeldBackCase{80, 2, 0}, HeldBackCase{600, 220, 0},
                                           HeldBackCase{99, 0, 1}, HeldBackCase{100, 1, 1}, HeldBackCase{104, 0, 6},
                                           HeldBackCase{105, 6, 6}, HeldBackCase{1000, 438, 6}),
                         [](const auto& info) { return Name(info.param); });

// A full-scale step overshoots the half-band's 16-bit range by several per
// cent (Gibbs ripple); the output saturates instead of wrapping to the
// opposite sign.
TEST(DelayLine, DecimatorOvershootSaturatesInsteadOfWrapping)
{
    DelayLine line, target;
    std::vector<std::int16_t> low(200, -32768), high(300, 32767);
    line.Write(low.data(), 200);
    line.Write(high.data(), 300);
    int outputs = line.Decimate(target, 441);
    ASSERT_EQ(outputs, 212);
    int saturated = 0;
    for (int i = 0; i < outputs; ++i) {
        std::int16_t v = target.StorageAt(i);
        // The step lies at input 200, the window centre of output 82.
        if (i >= 84) {
            EXPECT_GT(v, 0) << "output " << i;
        }
        saturated += v == 32767 ? 1 : 0;
    }
    EXPECT_GT(saturated, 0);
}

TEST(DelayLine, BandEnergyRefusesOtherReadersAndMissingCoefficients)
{
    DelayLine line;
    auto v = Ramp(512);
    line.Write(v.data(), 512);
    filterdesign::OctaveBandDesign d = filterdesign::DesignOctaveBand(0);
    float out = -1.0f;
    EXPECT_EQ(line.BandEnergy(0, out, d.coef, 50, d.norm, 441, 6), 0);
    EXPECT_EQ(line.BandEnergy(4, out, d.coef, 50, d.norm, 441, 6), 0);
    EXPECT_EQ(line.BandEnergy(1, out, nullptr, 50, d.norm, 441, 6), 0);
    EXPECT_EQ(line.BandEnergy(1, out, d.coef, 50, d.norm, 441, 0), 0);
    EXPECT_EQ(out, -1.0f);
    EXPECT_EQ(line.Available(1), 512);
    EXPECT_EQ(line.BandEnergy(2, out, d.coef, 50, d.norm, 441, 6), 408);
}

// A block-by-block view of the cascade in a newly constructed analyzer fed
// with noise.
class Cascade : public ::testing::Test {
protected:
    void SetUp() override
    {
        signals::Noise noise(3000.0f, 11);
        for (int b = 1; b <= kBlocks; ++b) {
            signals::Block x = noise.Next();
            an.ProcessBlock(x.data());
            Snapshot s;
            for (int k = 0; k < kBandCount; ++k) {
                s.energy[k] = an.BlockBandEnergy(k);
                s.writePos[k] = an.Line(k).WritePos();
                for (int r = 0; r < DelayLine::kReaders; ++r)
                    s.available[k][r] = an.Line(k).Available(r);
            }
            blocks.push_back(s);
        }
    }
    struct Snapshot {
        float energy[kBandCount];
        int writePos[kBandCount];
        int available[kBandCount][DelayLine::kReaders];
    };
    static constexpr int kBlocks = 1300;
    CLevelAnalyzer an;
    std::vector<Snapshot> blocks;  // blocks[b - 1] after block b
};

// The decimators and band filters leave only their history unread, block
// after block: no backlog grows toward the cap (which would make a reader
// skip samples).
TEST_F(Cascade, BacklogsStayAtTheFiltersHistory)
{
    for (int b = 0; b < kBlocks; ++b)
        for (int k = 0; k < kBandCount; ++k) {
            if (k < 8) {
                ASSERT_LE(blocks[b].available[k][0], DelayLine::kDecimateHistory + 1) << "line " << k << " block " << b;
            }
            ASSERT_LE(blocks[b].available[k][1], 2 * 50 - 1 + 5) << "line " << k << " block " << b;
        }
    // Line 0 in steady state: one sample over every other block.
    for (int b = 20; b < kBlocks; ++b) {
        EXPECT_EQ(blocks[b].available[0][0] + blocks[b - 1].available[0][0], 2 * DelayLine::kDecimateHistory + 1);
    }
}

// Each decimator turns every pair of its line's samples into one sample of
// the next line, exactly once: the samples written so far into line k + 1
// are half of those line k's decimator has consumed.
TEST_F(Cascade, EverySampleReachesEachDecimatorOnce)
{
    for (int b = 0; b < kBlocks; ++b) {
        long written = 441L * (b + 1);
        for (int k = 0; k + 1 < kBandCount; ++k) {
            long consumed = written - blocks[b].available[k][0];
            ASSERT_EQ(consumed % 2, 0) << "line " << k << " block " << b;
            written = consumed / 2;
            ASSERT_EQ(blocks[b].writePos[k + 1] % 1024, written % 1024) << "line " << k + 1 << " block " << b;
        }
    }
}

TEST_F(Cascade, UsedReadersBelowLineZeroNeverReachTheCapAndUnusedOnesSitAtIt)
{
    for (int b = 0; b < kBlocks; ++b)
        for (int k = 1; k < kBandCount; ++k) {
            if (k < 8) {
                ASSERT_LT(blocks[b].available[k][0], 1024) << "line " << k << " block " << b + 1;
            }
            ASSERT_LT(blocks[b].available[k][1], 1024) << "line " << k << " block " << b + 1;
        }
    const Snapshot& last = blocks.back();
    for (int k = 0; k < kBandCount; ++k) {
        EXPECT_EQ(last.available[k][2], 1024) << "line " << k;
        EXPECT_EQ(last.available[k][3], 1024) << "line " << k;
    }
    EXPECT_EQ(last.available[8][0], 1024);
}

TEST_F(Cascade, LowestBandStartsAfterAboutOneSecondAndEveryBandThenOutputsEachBlock)
{
    int first[kBandCount];
    for (int k = 0; k < kBandCount; ++k) {
        first[k] = 0;
        for (int b = 0; b < kBlocks && first[k] == 0; ++b)
            if (blocks[b].energy[k] > 0.0f)
                first[k] = b + 1;
    }
    // The fill time of the cascade: 75 + 2 samples per line and octave, then
    // 99 + 1 on line 8 (here block 102).
    EXPECT_GE(first[8], 100);
    EXPECT_LE(first[8], 103);
    for (int k = 1; k < kBandCount; ++k)
        EXPECT_GT(first[k], first[k - 1] - 1) << "band " << k;
    for (int b = first[8]; b < kBlocks; ++b)
        for (int k = 0; k < kBandCount; ++k)
            ASSERT_GT(blocks[b].energy[k], 0.0f) << "band " << k << " block " << b + 1;
}

}  // namespace
