/*
 * Drives the jacket's driver through raw control codes and checks what comes back: register
 * values, sample levels, timing, status bits and trace lines. Most tests build a rig, write the
 * set-up words and a format, read blocks of 4410 samples and turn their mean square into decibels.
 * The real-time tests freeze the clock first and move it by hand, so a read can end only when the
 * test lets time pass or removes the jacket. The last test skips the rig and builds a driver
 * around its own source, to feed it pressures that no named source is asked for here.
 */
#include "jacket/KDXDriver.h"
#include "jacket/CallTrace.h"
#include "jacket/SourceSlot.h"
#include "jacket/Transducer.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/DriverRegistry.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"
#include "tests/jacket/JacketRig.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <ostream>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <thread>

namespace {

// The argument is a ratio of mean squares, hence 10 and not 20. A ratio of zero gives minus
// infinity, which still passes a "quieter than" check.
double Db(double ratio) { return 10.0 * std::log10(ratio); }

TEST(KDXDriverTest, UnknownControlCodesAndPositionsFail)
{
    JacketRig rig("silence");
    std::uint8_t buffer[64] = {};
    std::uint32_t returned = 0;
    // Near misses of real codes: 0x80002402 falls between two positions, 0x80002434 and 0x80002634
    // are position 13, one past the last, and 0x00002808 is the sample read without its top bit.
    for (std::uint32_t code :
         {0x80001000u, 0x80002004u, 0x80002402u, 0x80002434u, 0x80002634u, 0x80002804u, 0x8000280Cu, 0x00002808u}) {
        EXPECT_FALSE(rig.handle().IoControl(code, buffer, 2, buffer + 8, 2, &returned)) << std::hex << code;
    }
}

TEST(KDXDriverTest, RegistersAtEveryPositionKeepWhatIsWrittenExceptTheReadOnlyOnes)
{
    JacketRig rig("silence");
    // Registers 1 and 7 are left out because 1 takes command words and 7 has a limited range; 0
    // and 9 refuse writes. The value changes with the register, so a leftover from the one before
    // would not match.
    for (int reg : {2, 3, 6, 8, 10, 12, 13, 14, 15}) {
        ASSERT_TRUE(rig.WriteReg(reg, static_cast<std::uint16_t>(0x1200 + reg))) << reg;
        std::uint16_t value = 0;
        ASSERT_TRUE(rig.ReadReg(reg, value)) << reg;
        EXPECT_EQ(value, 0x1200 + reg) << reg;
    }
    std::uint16_t id = 0;
    EXPECT_TRUE(rig.ReadReg(0, id));
    EXPECT_EQ(id, 0x4B58);
    EXPECT_FALSE(rig.WriteReg(0, 1));
    EXPECT_FALSE(rig.WriteReg(9, 1));
    EXPECT_FALSE(rig.WriteReg(7, 4)) << "routing select is 0 to 3";
    EXPECT_TRUE(rig.WriteReg(7, 3));
    std::uint8_t three[3] = {};
    std::uint32_t returned = 0;
    EXPECT_FALSE(rig.handle().IoControl(0x80002404, three, 3, nullptr, 0, &returned)) << "a register takes 2 bytes";
    // 0x80002620 reads register 10, here with room for one byte of its two.
    EXPECT_FALSE(rig.handle().IoControl(0x80002620, nullptr, 0, three, 1, &returned));
}

struct FormatCase {
    const char* name;
    std::int32_t channels;
    std::int32_t frames;
    bool ok;
};

// GoogleTest finds this by argument type and prints the case's name on failure instead of the
// struct's raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class CaptureFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(CaptureFormatTest, IsValidated)
{
    JacketRig rig("silence");
    // Channel A alone is enabled in every case, so the outcome depends on the channel and frame
    // counts.
    EXPECT_EQ(rig.Format(GetParam().channels, 1, 0, GetParam().frames), GetParam().ok);
}

// The cases sit on both sides of each limit: 1 to 2 channels, and 1 to 44100 frames, which is one
// second of signal.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureFormatTest,
    ::testing::Values(FormatCase{"mono", 1, 4410, true}, FormatCase{"stereo", 2, 4410, true},
                      FormatCase{"oneFrame", 1, 1, true}, FormatCase{"aSecond", 1, 44100, true},
                      FormatCase{"noChannels", 0, 4410, false}, FormatCase{"threeChannels", 3, 4410, false},
                      FormatCase{"negativeChannels", -1, 4410, false}, FormatCase{"noFrames", 1, 0, false},
                      FormatCase{"negativeFrames", 1, -4410, false}, FormatCase{"overASecond", 1, 44101, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KDXDriverTest, TheFormatBlockMustBeTwelveBytes)
{
    JacketRig rig("silence");
    // One byte longer than a valid block, so the same contents can be sent as 11, 12 and 13 bytes
    // and the length alone decides. Bytes 3A 11 are 4410.
    std::uint8_t block[13] = {1, 0, 0, 0, 1, 0, 0, 0, 0x3A, 0x11, 0, 0};
    std::uint32_t returned = 0;
    EXPECT_FALSE(rig.handle().IoControl(0x80002800, block, 11, nullptr, 0, &returned));
    EXPECT_FALSE(rig.handle().IoControl(0x80002800, block, 13, nullptr, 0, &returned));
    EXPECT_TRUE(rig.handle().IoControl(0x80002800, block, 12, nullptr, 0, &returned));
}

TEST(KDXDriverTest, CalibratorsReadTheirLevelWithTheDefaultConstantAtZeroGain)
{
    // The meter's level is 10·log10(mean square) + 42.8 dB.
    for (auto [form, db] : {std::pair{"calibrator:94", 94.0}, std::pair{"calibrator:114", 114.0}}) {
        // A new rig for each level, destroyed before the next one is made, since the driver's name
        // allows one exclusive open.
        JacketRig rig(form);
        rig.SetUp();
        double meanSquare = rig.MeanSquareA(10);
        EXPECT_NEAR(Db(meanSquare) + 42.8, db, 0.05) << form;
        // For 94 dB the expected mean square is 10^5.12, about 131,800 counts². One percent of
        // that is 0.043 dB, so this bound is slightly tighter than the one above.
        EXPECT_NEAR(meanSquare / std::pow(10.0, (db - 42.8) / 10.0), 1.0, 0.01) << form;
    }
}

struct GainCase {
    const char* name;
    std::uint8_t coarse;  // bits 4-6 of the routing word
    std::uint8_t fine;
    double db;
};

void PrintTo(const GainCase& c, std::ostream* os) { *os << c.name; }

class CodecGainTest : public ::testing::TestWithParam<GainCase> {};

TEST_P(CodecGainTest, AppliesCoarsePlusFineExactly)
{
    const GainCase& c = GetParam();
    // The level leaves room for the largest gain: 84 - 42.8 + 36 = 77.2 dB, about 80.2 dB at the
    // tone's peak, against some 90.3 dB for full scale. Clipping would spoil the ratio.
    JacketRig rig("tone:1000:84");
    rig.SetUp();
    // Measured at the 0 dB levels of SetUp, so the source's own level cancels out of the ratio
    // below.
    double reference = rig.MeanSquareA(3);
    // The routing word is written whole: 0x040F keeps channel A on its input while the coarse bits
    // are added.
    ASSERT_TRUE(rig.WriteReg(1, static_cast<std::uint16_t>(0x040F | c.coarse)));
    ASSERT_TRUE(rig.WriteReg(1, static_cast<std::uint16_t>(0x0100 | c.fine)));
    EXPECT_NEAR(Db(rig.MeanSquareA(3) / reference), c.db, 0.01);
}

// Fine steps are half a decibel around 195, and coarse bits add their own amount: "twenty" is 18
// dB for 0x30 plus (199 - 195) / 2 = 2 dB. The reserved coarse value 0x20 adds nothing.
INSTANTIATE_TEST_SUITE_P(Cases, CodecGainTest,
                         ::testing::Values(GainCase{"zero", 0x00, 195, 0.0}, GainCase{"twelve", 0x00, 219, 12.0},
                                           GainCase{"fourteen", 0x10, 197, 14.0}, GainCase{"twenty", 0x30, 199, 20.0},
                                           GainCase{"twentyEight", 0x50, 195, 28.0},
                                           GainCase{"thirtySix", 0x70, 201, 36.0}, GainCase{"halfStep", 0x00, 196, 0.5},
                                           GainCase{"attenuated", 0x00, 185, -5.0},
                                           GainCase{"reservedCoarse", 0x20, 195, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KDXDriverTest, GainsBeyondFullScaleClipAndSetTheStatusBit)
{
    // 114 dB reads as 71.2 dB, an RMS of about 3,630 counts; 28 dB more makes it about 91,000, far
    // beyond the 16-bit range.
    JacketRig rig("calibrator:114");
    rig.SetUp();
    ASSERT_TRUE(rig.WriteReg(1, 0x045F));  // 28 dB coarse
    std::vector<std::int16_t> a;
    ASSERT_TRUE(rig.Read(&a, nullptr, 4410));
    EXPECT_EQ(*std::max_element(a.begin(), a.end()), 32767);
    EXPECT_EQ(*std::min_element(a.begin(), a.end()), -32768);
    std::uint16_t status = 0;
    ASSERT_TRUE(rig.ReadReg(9, status));
    // Bits 0, 1 and 2 must all be set, and the high byte repeats the select that SetUp wrote to
    // register 7.
    EXPECT_EQ(status & 0x7, 0x7) << "set up, format set, clipped";
    EXPECT_EQ(status >> 8, 1) << "routing select";
}

// One routing word for each channel, the select they share, and the level each channel should then
// hear.
struct RouteCase {
    const char* name;
    std::uint16_t wordA, wordB, select;
    double trimA, trimB;  // dB relative to the reference; NAN: hears nothing
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class RoutingTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RoutingTest, PicksTheInputThatHearsTheSource)
{
    const RouteCase& c = GetParam();
    JacketRig rig("calibrator:94");
    rig.SetUp(c.wordA, c.wordB, c.select);
    std::vector<std::int16_t> a, b;
    double sumA = 0, sumB = 0;
    for (int r = 0; r < 5; ++r) {
        ASSERT_TRUE(rig.Read(&a, &b, 4410));
        for (int i = 0; i < 4410; ++i) {
            sumA += static_cast<double>(a[i]) * a[i];
            sumB += static_cast<double>(b[i]) * b[i];
        }
    }
    // The mean square of a 94 dB calibrator through the microphone input at zero gain, the 0 dB of
    // the trims.
    double full = std::pow(10.0, (94.0 - 42.8) / 10.0);
    for (auto [trim, sum, which] : {std::tuple{c.trimA, sumA, "A"}, std::tuple{c.trimB, sumB, "B"}}) {
        // Five reads of 4410 give 22,050 samples for each channel. Silence makes this minus
        // infinity, which passes the limit of -60.
        double level = Db(sum / (5 * 4410) / full);
        // NAN marks a channel that should hear nothing; it needs isnan because it compares unequal
        // even to itself.
        if (std::isnan(trim))
            EXPECT_LT(level, -60.0) << which;
        else
            EXPECT_NEAR(level, trim, 0.05) << which;
    }
}

// Bit 0x80 of a routing word picks the line input, which does not depend on the select:
// "lineInputs" has select 0 and B still hears the source. On the preamp, selects 1 and 3 hear it,
// 0 and 2 do not. A low digit of 0 turns the channel off.
INSTANTIATE_TEST_SUITE_P(Cases, RoutingTest,
                         ::testing::Values(RouteCase{"microphone", 0x040F, 0x060F, 1, 0.0, 0.0},
                                           RouteCase{"preamp4R", 0x040F, 0x060F, 3, -0.3, -0.3},
                                           RouteCase{"noSocket", 0x040F, 0x060F, 0, NAN, NAN},
                                           RouteCase{"spareSocket", 0x040F, 0x060F, 2, NAN, NAN},
                                           RouteCase{"lineInputs", 0x048F, 0x068F, 0, NAN, 0.4},
                                           RouteCase{"micAndLine", 0x040F, 0x068F, 1, 0.0, 0.4},
                                           RouteCase{"channelOff", 0x0400, 0x060F, 1, NAN, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KDXDriverTest, ACodecThatIsNotSetUpIsSilentAndLosesItsSetUpOnCommand)
{
    JacketRig rig("calibrator:114");
    // A read needs a format even when the codec is not set up; with one, it succeeds and delivers
    // zeros.
    ASSERT_TRUE(rig.Format(1, 1, 0, 4410));
    EXPECT_EQ(rig.MeanSquareA(1), 0.0) << "never set up";
    rig.SetUp();
    // 114 dB is about 1.3e7 counts², so 1e6 leaves 11 dB of margin and still tells signal from
    // silence.
    EXPECT_GT(rig.MeanSquareA(1), 1e6);
    std::uint16_t marker = 0;
    ASSERT_TRUE(rig.ReadReg(10, marker));
    EXPECT_EQ(marker, 0xB1B1);
    // The loss clears the marker and silences the codec, but the capture format survives: the next
    // read succeeds without a new one.
    ASSERT_TRUE(rig.jacket().LoseCodec());
    ASSERT_TRUE(rig.ReadReg(10, marker));
    EXPECT_EQ(marker, 0);
    EXPECT_EQ(rig.MeanSquareA(1), 0.0);
    // One set-up word wrong: still silent.
    ASSERT_TRUE(rig.WriteReg(1, 0x040F));
    ASSERT_TRUE(rig.WriteReg(7, 1));
    for (std::uint16_t w : {0x0800, 0x0A00, 0x0DFE, 0x0E0A, 0x1020, 0x120F, 0x1583, 0x1600, 0x187C, 0x1A00, 0x1C33})
        ASSERT_TRUE(rig.WriteReg(1, w));
    EXPECT_EQ(rig.MeanSquareA(1), 0.0);
    // Correcting the one wrong word is enough, since the codec keeps the others from the loop
    // above.
    ASSERT_TRUE(rig.WriteReg(1, 0x1C32));
    EXPECT_GT(rig.MeanSquareA(1), 1e6);
}

TEST(KDXDriverTest, ReadsNeedAFormatAndFittingBuffers)
{
    JacketRig rig("silence");
    std::vector<std::int16_t> a, b;
    EXPECT_FALSE(rig.Read(&a, nullptr, 4410)) << "no capture format yet";
    rig.SetUp();
    // Replaces SetUp's two-channel format with channel A alone, which is what makes the second
    // buffer invalid below.
    ASSERT_TRUE(rig.Format(1, 1, 0, 4410));
    EXPECT_TRUE(rig.Read(&a, nullptr, 4410));
    // The format's frame count is an upper limit for a read, not a fixed size.
    EXPECT_TRUE(rig.Read(&a, nullptr, 441)) << "less than the format's frames";
    EXPECT_FALSE(rig.Read(&a, nullptr, 4411));
    EXPECT_FALSE(rig.Read(nullptr, &b, 4410)) << "mono with channel A: nothing for a second buffer";
    EXPECT_FALSE(rig.Read(nullptr, nullptr, 0));
    std::uint32_t returned = 0;
    // Three bytes are one and a half samples, and a partial sample is refused.
    std::int16_t odd[3];
    EXPECT_FALSE(rig.handle().IoControl(0x80002808, odd, 3, nullptr, 0, &returned));
    ASSERT_TRUE(rig.Format(1, 0, 1, 4410));
    EXPECT_TRUE(rig.Read(nullptr, &b, 4410)) << "mono with channel B goes to the second buffer";
}

TEST(KDXDriverTest, ReadsAreConsecutiveWithoutAGap)
{
    // A tone read in pieces matches the same tone made in one go.
    JacketRig rig("tone:441:94");
    rig.SetUp();
    ASSERT_TRUE(rig.Format(1, 1, 0, 4410));
    std::vector<std::int16_t> all, part;
    // Sizes from 1 to 4410 put the joins at different phases: 441 Hz has a period of 100 samples,
    // and 4410 is 44.1 periods. A sample lost or repeated at a join would shift everything after
    // it.
    for (std::size_t frames : {4410u, 1000u, 3410u, 4410u, 1u, 4409u}) {
        ASSERT_TRUE(rig.Read(&part, nullptr, frames));
        all.insert(all.end(), part.begin(), part.end());
    }
    std::string error;
    // A second source of the same form starts at the same phase as the rig's, which has not been
    // read before the loop.
    auto tone = SignalSource::Create("tone:441:94", error);
    std::vector<float> p(all.size());
    tone->Generate(p.data(), p.size());
    int worst = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
        worst =
            std::max(worst, std::abs(all[i] - static_cast<int>(std::lround(p[i] * Transducer::kReferenceSensitivity))));
    EXPECT_LE(worst, 1) << "only the self-noise may move a sample by a count";
}

// Freezes the clock before the test body builds its rig, and gives real time back afterwards even
// if the test failed, so later tests do not hang on a stopped clock.
class RealtimeTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::Freeze(); }
    void TearDown() override { Clock::UseRealTime(); }
};

TEST_F(RealtimeTest, EachReadWaitsForItsSamplesOnTheClock)
{
    JacketRig rig("silence", Jacket::Pace::Realtime);
    rig.SetUp();
    ASSERT_TRUE(rig.Format(1, 1, 0, 4410));
    std::atomic<int> reads{0};
    std::atomic<bool> stop{false};
    std::vector<std::int64_t> times;
    Thread reader = Thread::Start([&] {
        std::vector<std::int16_t> a;
        while (!stop) {
            if (!rig.Read(&a, nullptr, 4410))
                return 1u;
            // The time is stored before the count goes up. The main thread waits for the count
            // before it advances, so the clock cannot move between the end of a read and this
            // line.
            times.push_back(Clock::NowUs());
            ++reads;
        }
        return 0u;
    });
    // Taken after the reader has started, yet still the starting time, because the clock has not
    // been advanced.
    std::int64_t start = Clock::NowUs();
    constexpr int kReads = 3000;  // five minutes of signal
    for (int i = 1; i <= kReads; ++i) {
        if (i == kReads)
            stop = true;
        Clock::Advance(100'000);
        while (reads.load() < i)
            std::this_thread::yield();
        ASSERT_EQ(reads.load(), i) << "one read per 100 ms of the clock, no more";
    }
    ASSERT_TRUE(reader.Wait(Wait::kInfinite));
    EXPECT_EQ(reader.ExitCode(), 0u);
    // The vector has no lock; it is read here after the wait for the reader's end.
    ASSERT_EQ(times.size(), static_cast<std::size_t>(kReads));
    // Each time must be exact: read 0 ends at start + 100,000 µs, read 2999 at start + 300,000,000
    // µs, so even a tiny rounding drift over the run would show.
    for (int i = 0; i < kReads; ++i)
        ASSERT_EQ(times[static_cast<std::size_t>(i)], start + 100'000LL * (i + 1)) << i;
}

TEST_F(RealtimeTest, AReadNotYetDueDoesNotReturn)
{
    JacketRig rig("silence", Jacket::Pace::Realtime);
    rig.SetUp();
    std::atomic<bool> done{false};
    Thread reader = Thread::Start([&] {
        std::vector<std::int16_t> a;
        bool ok = rig.Read(&a, nullptr, 4410);
        done = true;
        return ok ? 0u : 1u;
    });
    Clock::Advance(99'000);
    // Real time, not the frozen clock: it gives the reader a chance to return too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done) << "99 ms of the clock cannot hold 100 ms of samples";
    // Completes the 100 ms that 4410 samples take at 44100 a second.
    Clock::Advance(1'000);
    ASSERT_TRUE(reader.Wait(Wait::kInfinite));
    EXPECT_EQ(reader.ExitCode(), 0u);
}

TEST_F(RealtimeTest, RemovalDuringAReadReturnsAtOnceWithoutData)
{
    JacketRig rig("calibrator:94", Jacket::Pace::Realtime);
    rig.SetUp();
    ASSERT_TRUE(rig.Format(1, 1, 0, 4410));
    // A fill pattern that shows whether the failed read wrote to the buffer.
    std::vector<std::int16_t> a(4410, 0x5555);
    std::atomic<bool> started{false};
    Thread reader = Thread::Start([&] {
        // Starts at 99, so the exit code can be 0 only if the failed call itself set the count to
        // zero; success would give 100.
        std::uint32_t returned = 99;
        started = true;
        bool ok = rig.handle().IoControl(0x80002808, a.data(), 8820, nullptr, 0, &returned);
        return ok ? 100u : returned;
    });
    while (!started)
        std::this_thread::yield();
    // The flag goes up just before the call, so this pause lets the reader get into its wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(rig.jacket().Detach());
    // The clock is frozen: only the removal can end the read.
    ASSERT_TRUE(reader.Wait(Wait::kInfinite));
    EXPECT_EQ(reader.ExitCode(), 0u) << "failed, with no bytes";
    EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](std::int16_t s) { return s == 0x5555; }));
    std::vector<std::int16_t> b;
    EXPECT_FALSE(rig.Read(&b, nullptr, 4410)) << "the handle stays dead";
}

TEST_F(RealtimeTest, AReaderFarBehindLosesTheBacklogAndIsToldSo)
{
    JacketRig rig("silence", Jacket::Pace::Realtime);
    rig.SetUp();
    std::vector<std::int16_t> a;
    Clock::Advance(100'000);
    // Nothing advances the clock during this read, so it returns because samples build up from
    // before the first read.
    ASSERT_TRUE(rig.Read(&a, nullptr, 4410));
    // One second holds 44,100 samples, exactly the ten reads that follow.
    Clock::Advance(1'000'000);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(rig.Read(&a, nullptr, 4410)) << "a second of backlog is delivered at once";
    std::uint16_t status = 0;
    ASSERT_TRUE(rig.ReadReg(9, status));
    EXPECT_EQ(status & 0x8, 0) << "within the buffer: no overrun";
    // More than the driver keeps, unlike the one second before.
    Clock::Advance(5'000'000);
    ASSERT_TRUE(rig.Read(&a, nullptr, 4410));
    ASSERT_TRUE(rig.ReadReg(9, status));
    EXPECT_EQ(status & 0x8, 0x8) << "the read after the lost backlog follows a gap";
    // The overrun bit describes the latest read, so a read without a gap clears it.
    Clock::Advance(100'000);
    ASSERT_TRUE(rig.Read(&a, nullptr, 4410));
    ASSERT_TRUE(rig.ReadReg(9, status));
    EXPECT_EQ(status & 0x8, 0) << "the next read is whole again";
}

TEST(KDXDriverTest, ADetachedJacketFailsEveryCallAndComesBackFresh)
{
    JacketRig rig("calibrator:94");
    rig.SetUp();
    ASSERT_TRUE(rig.jacket().Detach());
    EXPECT_FALSE(rig.jacket().Detach());
    EXPECT_FALSE(rig.jacket().LoseCodec());
    std::uint16_t value = 0;
    // The handle from before the removal fails, although it was not closed.
    EXPECT_FALSE(rig.ReadReg(10, value));
    EXPECT_FALSE(DriverRegistry::IsRegistered("KDX1:"));
    ASSERT_TRUE(rig.jacket().Attach());
    std::string error;
    EXPECT_FALSE(rig.jacket().Attach(&error));
    EXPECT_NE(error.find("attached already"), std::string::npos);
    // Succeeds beside the rig's old handle: that one belongs to the removed driver and does not
    // hold the new one.
    DriverHandle fresh = DriverHandle::Open("KDX1:", DriverHandle::kRead, 0, DriverHandle::kOpenExisting);
    ASSERT_TRUE(fresh.IsValid());
    // Filled with ones, so a zero result must have come from the driver.
    std::uint8_t out[2] = {0xFF, 0xFF};
    std::uint32_t returned = 0;
    ASSERT_TRUE(fresh.IoControl(0x80002620, nullptr, 0, out, 2, &returned));
    EXPECT_EQ(out[0] | (out[1] << 8), 0) << "a fresh jacket has no marker";
}

TEST(KDXDriverTest, OnlyOneExclusiveOpenAtATime)
{
    JacketRig rig("silence");
    DriverHandle::Error error = DriverHandle::Error::None;
    // The rig already holds the driver with share mode 0, so this open is refused whatever access
    // it asks for.
    DriverHandle second = DriverHandle::Open("KDX1:", DriverHandle::kRead, 0, DriverHandle::kOpenExisting, &error);
    EXPECT_FALSE(second.IsValid());
    EXPECT_EQ(error, DriverHandle::Error::SharingViolation);
}

TEST(KDXDriverTest, DescribesItself)
{
    JacketRig rig("silence");
    std::uint8_t text[512];
    std::uint32_t returned = 0;
    ASSERT_TRUE(rig.handle().IoControl(0x80002000, nullptr, 0, text, sizeof text, &returned));
    std::string ascii;
    // The text has two bytes a character, and the low byte is enough for ASCII. The test on i + 1
    // keeps the loop within whole characters.
    for (std::uint32_t i = 0; i + 1 < returned && text[i]; i += 2)
        ascii += static_cast<char>(text[i]);
    EXPECT_EQ(ascii.rfind("JX-7", 0), 0u) << ascii;
    EXPECT_EQ(text[returned - 2] | text[returned - 1], 0) << "NUL-terminated";
    std::uint8_t info[52];
    // The record starts with its own size and holds the sample rate from byte 8, low byte first;
    // one byte less of room is refused.
    ASSERT_TRUE(rig.handle().IoControl(0x80002008, nullptr, 0, info, sizeof info, &returned));
    EXPECT_EQ(returned, 52u);
    EXPECT_EQ(info[0], 52);
    EXPECT_EQ(info[8] | (info[9] << 8) | (info[10] << 16), 44100);
    EXPECT_FALSE(rig.handle().IoControl(0x80002008, nullptr, 0, info, 51, &returned));
}

TEST(KDXDriverTest, TheSourceMayChangeWhileReadsGoOn)
{
    JacketRig rig("calibrator:94");
    rig.SetUp();
    ASSERT_TRUE(rig.Format(1, 1, 0, 4410));
    std::atomic<bool> stop{false};
    Thread changer = Thread::Start([&] {
        std::string error;
        for (int i = 0; !stop; ++i)
            rig.jacket().SetSource(i % 2 ? "calibrator:114" : "scene:street", error);
        return 0u;
    });
    // The real check is inside MeanSquareA, which expects each read to succeed; a mean square
    // cannot be negative.
    for (int i = 0; i < 50; ++i)
        EXPECT_GE(rig.MeanSquareA(1), 0.0);
    stop = true;
    // The changer must have ended before the source is set for the last time, or it could replace
    // it during the measurement.
    ASSERT_TRUE(changer.Wait(Wait::kInfinite));
    std::string error;
    EXPECT_FALSE(rig.jacket().SetSource("tone:oops", error));
    EXPECT_TRUE(rig.jacket().SetSource("calibrator:114", error));
    EXPECT_NEAR(Db(rig.MeanSquareA(2)) + 42.8, 114.0, 0.05);
}

TEST(KDXDriverTest, TracesEveryCallOnALine)
{
    TempDir dir;
    auto path = dir.path() / "trace.txt";
    {
        JacketRig rig("silence", Jacket::Pace::Fast, path.string());
        ASSERT_TRUE(rig.WriteReg(1, 0x043F));
        ASSERT_TRUE(rig.Format(1, 1, 0, 4410));
        std::vector<std::int16_t> a;
        EXPECT_TRUE(rig.Read(&a, nullptr, 4410));
        std::uint16_t v;
        EXPECT_TRUE(rig.ReadReg(10, v));
        EXPECT_FALSE(rig.WriteReg(7, 9));
        rig.jacket().LoseCodec();
    }
    std::ifstream in(path);
    std::vector<std::string> lines;
    // Cuts each line after its first space, so the leading field is not compared. A line without a
    // space stays whole, because npos + 1 wraps to 0.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(line.find(' ') + 1));
    // The zeros in the samples line follow from the missing set-up words. In 0x043F, coarse bits
    // 0x30 give the 18 dB. The parentheses mark two joined literals as one entry.
    const char* expected[] = {
        "jacket attach name=KDX1: source=silence pace=fast",
        "open access=0x80000000 share=0x0 ok",
        "write 0x80002404 reg=1 value=0x043F ok routing A input=on source=preamp coarse=18dB gain=18dB",
        "format 0x80002800 ok channels=1 enable=1,0 frames=4410",
        ("samples 0x80002808 in=8820 out=0 ok bytes=8820 frames=4410 (zeros: the codec is not set up or the channel "
         "is off)"),
        "read 0x80002620 reg=10 value=0x0000 ok",
        "write 0x80002414 reg=7 value=0x0009 fail (routing select is 0 to 3)",
        "jacket codec-loss",
        "close",
        "jacket detach",
    };
    // Stops the test on a different count, so the loop below cannot index past the expected lines.
    ASSERT_EQ(lines.size(), std::size(expected));
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]);
}

TEST(JacketTest, BadOptionsGiveClearErrors)
{
    std::string error;
    JacketOptions options;
    options.source = "scene:moon";
    EXPECT_FALSE(Jacket::Create(options, error));
    EXPECT_NE(error.find("accepted forms"), std::string::npos);
    // The source is made valid again so that the trace path is the one thing left to refuse.
    options.source = "silence";
    options.tracePath = "/no/such/folder/trace.txt";
    EXPECT_FALSE(Jacket::Create(options, error));
    EXPECT_NE(error.find("/no/such/folder/trace.txt"), std::string::npos) << error;
    EXPECT_TRUE(Jacket::ParsePace("fast", error));
    EXPECT_FALSE(Jacket::ParsePace("slow", error));
    EXPECT_NE(error.find("realtime, fast"), std::string::npos);
}

// Pressures no sound has: what a damaged source might hand the codec.
class NonFiniteSource : public SignalSource {
public:
    void Generate(float* pascals, std::size_t count) override
    {
        // The values repeat every four samples, so samples 0, 1 and 2 are not a number, plus
        // infinity and minus infinity.
        const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(), 0.0f};
        for (std::size_t i = 0; i < count; ++i)
            pascals[i] = values[i % 4];
    }
};

TEST(KDXDriverTest, NonFinitePressuresDigitiseToDefinedSamples)
{
    // Built directly because a rig takes its source as text, and this source has no text form.
    KDXDriver driver(std::make_shared<SourceSlot>(std::make_unique<NonFiniteSource>()), std::make_shared<ChunkGate>(),
                     CallTrace::None(), KDXDriver::Pace::Fast, 7);
    std::uint32_t returned = 0;
    // Does what JacketRig::WriteReg does, on the driver object instead of a handle.
    auto write = [&](int reg, std::uint16_t value) {
        std::uint8_t in[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
        return driver.IoControl(0x80002400 + 4 * static_cast<std::uint32_t>(JacketRig::PositionOf(reg)), in, 2, nullptr,
                                0, &returned);
    };
    // The words of JacketRig::SetUp: without them the codec would deliver zeros and the checks
    // below would not reach the conversion.
    for (std::uint16_t w : {0x040F, 0x060F, 0x1C3, 0x3C3, 0x0800, 0x0A00, 0x0DFE, 0x0E0A, 0x1020, 0x120F, 0x1583,
                            0x1600, 0x187C, 0x1A00, 0x1C32})
        ASSERT_TRUE(write(1, w));
    ASSERT_TRUE(write(7, 1));
    std::uint8_t format[12] = {1, 0, 0, 0, 1, 0, 0, 0, 0x3A, 0x11, 0, 0};  // one channel, 4410 frames
    ASSERT_TRUE(driver.IoControl(0x80002800, format, 12, nullptr, 0, &returned));
    std::vector<std::int16_t> samples(4410, 123);
    ASSERT_TRUE(driver.IoControl(0x80002808, samples.data(), 8820, nullptr, 0, &returned));
    EXPECT_EQ(returned, 8820u);
    // Converting NaN to an integer is undefined in C++, and a plain range clamp may let it through
    // because its comparisons are false.
    EXPECT_EQ(samples[0], 0) << "not a number is heard as nothing";
    EXPECT_EQ(samples[1], 32767);
    EXPECT_EQ(samples[2], -32768);
    std::uint8_t status[2] = {};
    // Position 7 is register 9, the status, not register 7.
    ASSERT_TRUE(driver.IoControl(0x80002600 + 4 * 7, nullptr, 0, status, 2, &returned));
    EXPECT_TRUE(status[0] & 0x4) << "the read clipped";
}

}  // namespace
