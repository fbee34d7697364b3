/*
 * Runs the jacket device against a simulated jacket whose driver writes each call it gets to a
 * trace file. A test usually notes the trace's count, acts on the device, and compares the lines
 * that follow with the exact words expected. The device's monitor works on a thread of its own, so
 * tests wait for presence or for a trace line before they look. Faults, the clock and the driver
 * registry are shared by the whole process, and the fixture puts the first two back after each
 * test. Where timing matters the clock is frozen and moved by hand.
 */
#include "device/CKDXJacket.h"
#include "jacket/Jacket.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/DriverRegistry.h"
#include "platform/kernel/Event.h"
#include "platform/kernel/KernelFaults.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"
#include "tests/device/JacketTrace.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <ostream>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

using Writes = std::vector<std::string>;

// The register is in decimal and the value in four upper-case hex digits, as in 10=0xB1B1. The
// comparison is by text, so the format has to match the trace's exactly.
std::string Word(int reg, unsigned value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d=0x%04X", reg, value);
    return text;
}

// What a codec set-up sends: routing with levels, the set-up words, the
// capture format, the marker.
Writes SetupWrites(unsigned wordA, unsigned wordB, unsigned select, unsigned fineA, unsigned fineB,
                   const std::string& format)
{
    // The fine values go in the low byte: 195 is 0xC3, which gives 0x01C3 for the first channel
    // and 0x03C3 for the second.
    Writes w{Word(1, wordA), Word(1, wordB), Word(7, select), Word(1, 0x100 | fineA), Word(1, 0x300 | fineB)};
    for (unsigned s : {0x0800, 0x0A00, 0x0DFE, 0x0E0A, 0x1020, 0x120F, 0x1583, 0x1600, 0x187C, 0x1A00, 0x1C32})
        w.push_back(Word(1, s));
    w.push_back("format " + format);
    // The marker comes last, so once it is in the trace the whole set-up is there too.
    w.push_back(Word(10, 0xB1B1));
    return w;
}

// The tail of a raw trace line, not the short form Word makes. Tests wait for it to know that a
// set-up has finished.
const std::string kMarkerWritten = "reg=10 value=0xB1B1 ok";

// Stands in for some other driver: it opens but refuses every control call. Only its registration
// under a name matters.
class NullDriver : public StreamDriver {
public:
    bool Open(std::uint32_t, std::uint32_t) override { return true; }
    void Close() override {}
    bool IoControl(std::uint32_t, void*, std::uint32_t, void*, std::uint32_t, std::uint32_t*) override { return false; }
};

// Holds a simulated jacket and the device under test. After SetUp the jacket is neither attached
// nor the device started, so each test picks the order of the two.
class CKDXJacketTest : public ::testing::Test {
protected:
    void SetUp() override { MakeJacket("calibrator:94", Jacket::Pace::Fast); }
    void TearDown() override
    {
        // The device goes first, so that it has let go of its driver handle before the jacket
        // disappears and before the handles are counted.
        device.reset();
        jacket.reset();
        // A fault left armed or a clock left frozen would carry over into the next test.
        KernelFaults::Clear();
        Clock::UseRealTime();
        EXPECT_EQ(DriverRegistry::OpenHandleCount(), 0u) << "every handle closed";
    }

    // Replaces both objects, so a test that needs another pace or name can call it again after
    // SetUp. The new device is not started.
    void MakeJacket(const std::string& source, Jacket::Pace pace, const std::string& name = "KDX1:")
    {
        // The old pair must be gone before a new jacket is made, since both use the same trace
        // file and, by default, the same device name.
        device.reset();
        jacket.reset();
        JacketOptions options;
        options.source = source;
        options.pace = pace;
        options.tracePath = (dir.path() / "trace.txt").string();
        options.deviceName = name;
        std::string error;
        jacket = Jacket::Create(options, error);
        ASSERT_TRUE(jacket) << error;
        device = std::make_unique<CKDXJacket>();
    }

    // Presence changes on the monitor's thread, so this polls for up to five seconds and returns
    // false if the state never comes. It goes by the steady clock and therefore still times out
    // while Clock is frozen.
    bool WaitPresent(bool present)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (device->IsPresent() != present) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Attached, started, configured, and set up the way the meter does it.
    void StartAttached()
    {
        ASSERT_TRUE(jacket->Attach());
        ASSERT_TRUE(device->Start());
        ASSERT_TRUE(WaitPresent(true));
        // Presence alone is not enough to wait for: set-up words still on their way would land
        // after a mark the test takes next.
        ASSERT_TRUE(trace.WaitFor(kMarkerWritten));
        device->SetInput(0, 1);
        device->SetGains(0, 0);
        // The first channel alone with 4410 frames, which is 8820 bytes of 16-bit samples, the
        // size the reads below ask for.
        device->SetCaptureFormat(0, 1, 0, 4410);
    }

    TempDir dir;
    // Reads the same file that MakeJacket hands to the jacket as its trace path.
    JacketTrace trace{dir.path() / "trace.txt"};
    std::unique_ptr<Jacket> jacket;
    std::unique_ptr<CKDXJacket> device;
};

TEST_F(CKDXJacketTest, StartingWithTheJacketAttachedOpensAndSetsUpTheCodec)
{
    ASSERT_TRUE(jacket->Attach());
    ASSERT_TRUE(device->Start());
    ASSERT_TRUE(WaitPresent(true));
    ASSERT_TRUE(trace.WaitFor(kMarkerWritten));
    std::vector<std::string> calls = trace.CallsFrom(0);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "open access=0x80000000 share=0x0 ok");
    // Start cleared the settings; the input is not enabled yet: select 0,
    // and a capture format of no frames, which the driver refuses.
    EXPECT_EQ(trace.WritesFrom(0),
              SetupWrites(0x040F, 0x060F, 0, 195, 195, "enable=0,0 frames=0 (frames must be 1 to 44100)"));
    // Creating the event under the same name finds one already there, which shows that Start made
    // it.
    EXPECT_TRUE(Event::Create(false, CKDXJacket::kThresholdEventName).AlreadyExisted());
    EXPECT_EQ(device->GetSampleRate(), 44100);
}

// One call on a device that StartAttached has set up, with the words it must send and the gains
// the device must report afterwards.
struct CallCase {
    const char* name;
    std::function<void(CKDXJacket&)> before;  // not traced
    std::function<void(CKDXJacket&)> call;
    Writes writes;
    std::int32_t gainA, gainB;
};

// Found by GoogleTest when it prints a parameter, so a failure shows the case's name instead of
// raw bytes.
void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }

class DriverProtocolTest : public CKDXJacketTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(DriverProtocolTest, SendsExactlyTheseWords)
{
    const CallCase& c = GetParam();
    StartAttached();
    // An empty function means no preparation; calling it would throw.
    if (c.before)
        c.before(*device);
    // Taken after the preparation, so that only the words of the call itself are compared.
    std::size_t mark = trace.Count();
    c.call(*device);
    EXPECT_EQ(trace.WritesFrom(mark), c.writes);
    EXPECT_EQ(device->GainA(), c.gainA);
    EXPECT_EQ(device->GainB(), c.gainB);
}

// A second gain of -1 copies the first: 20 and -1 give 20 on both channels. A value that is not
// accepted becomes 0, as 7 does, and as 38 does while the 36 beside it stands. Changing the input
// leaves the gain bits alone and adds 0x80 to both words for input 3, so 0x043F becomes 0x04BF,
// but only to the second for 4 and 5. Going to input 3 or back also sends the format again with
// the channel enables swapped. A negative input acts as input 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriverProtocolTest,
    ::testing::Values(
        CallCase{"gains20AndMinus1",
                 nullptr,
                 [](CKDXJacket& d) { d.SetGains(20, -1); },
                 {"1=0x043F", "1=0x063F", "7=0x0001", "1=0x01C7", "1=0x03C7"},
                 20,
                 20},
        CallCase{"gains7And7",
                 nullptr,
                 [](CKDXJacket& d) { d.SetGains(7, 7); },
                 {"1=0x040F", "1=0x060F", "7=0x0001", "1=0x01C3", "1=0x03C3"},
                 0,
                 0},
        CallCase{"gains38And36",
                 nullptr,
                 [](CKDXJacket& d) { d.SetGains(38, 36); },
                 {"1=0x040F", "1=0x067F", "7=0x0001", "1=0x01C3", "1=0x03C9"},
                 0,
                 36},
        CallCase{"gains28And14",
                 nullptr,
                 [](CKDXJacket& d) { d.SetGains(28, 14); },
                 {"1=0x045F", "1=0x061F", "7=0x0001", "1=0x01C3", "1=0x03C5"},
                 28,
                 14},
        CallCase{"input3",
                 nullptr,
                 [](CKDXJacket& d) { d.SetInput(3, 1); },
                 {"1=0x048F", "1=0x068F", "7=0x0000", "format enable=0,1 frames=4410"},
                 0,
                 0},
        CallCase{"input3WithGain",
                 [](CKDXJacket& d) { d.SetGains(20, 20); },
                 [](CKDXJacket& d) { d.SetInput(3, 1); },
                 {"1=0x04BF", "1=0x06BF", "7=0x0000", "format enable=0,1 frames=4410"},
                 20,
                 20},
        CallCase{"backFromInput3",
                 [](CKDXJacket& d) { d.SetInput(3, 1); },
                 [](CKDXJacket& d) { d.SetInput(0, 1); },
                 {"1=0x040F", "1=0x060F", "7=0x0001", "format enable=1,0 frames=4410"},
                 0,
                 0},
        CallCase{
            "input2", nullptr, [](CKDXJacket& d) { d.SetInput(2, 1); }, {"1=0x040F", "1=0x060F", "7=0x0003"}, 0, 0},
        CallCase{
            "input4", nullptr, [](CKDXJacket& d) { d.SetInput(4, 1); }, {"1=0x040F", "1=0x068F", "7=0x0001"}, 0, 0},
        CallCase{"input5Disabled",
                 nullptr,
                 [](CKDXJacket& d) { d.SetInput(5, 0); },
                 {"1=0x040F", "1=0x068F", "7=0x0000"},
                 0,
                 0},
        CallCase{"inputNegative",
                 nullptr,
                 [](CKDXJacket& d) { d.SetInput(-4, 1); },
                 {"1=0x040F", "1=0x060F", "7=0x0001"},
                 0,
                 0},
        CallCase{"captureFormatStereo",
                 nullptr,
                 [](CKDXJacket& d) { d.SetCaptureFormat(2, 1, 1, 2205); },
                 {"format enable=1,1 frames=2205"},
                 0,
                 0},
        CallCase{"refusedRegisters",
                 nullptr,
                 [](CKDXJacket& d) {
                     // These indexes are refused in both directions, and the empty list of writes
                     // checks that nothing was sent for them.
                     for (int index : {4, 5, 11, 16, 100, -1}) {
                         std::uint16_t v = 0;
                         EXPECT_FALSE(d.WriteRegister(index, 1)) << index;
                         EXPECT_FALSE(d.ReadRegister(index, v)) << index;
                     }
                 },
                 {},
                 0,
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CKDXJacketTest, InputType3ReadsTheSecondChannelIntoTheFirstBuffer)
{
    StartAttached();
    // Input 3 turns on the second channel alone. Its samples must still arrive in the first
    // buffer, as the caller passes no second one.
    device->SetInput(3, 1);
    std::size_t mark = trace.Count();
    std::vector<std::int16_t> samples(4410);
    EXPECT_TRUE(device->Read(samples.data(), nullptr, 8820));
    EXPECT_EQ(trace.CallsFrom(mark),
              (std::vector<std::string>{"samples 0x80002808 in=0 out=8820 ok bytes=8820 frames=4410"}));
    // Summed as doubles: a single squared sample can reach 2^30, so a 32-bit integer sum could
    // overflow after two.
    double sum = 0;
    for (std::int16_t s : samples)
        sum += static_cast<double>(s) * s;
    // The RCA input of the 94 dB calibrator, 0.4 dB hot.
    EXPECT_NEAR(10.0 * std::log10(sum / 4410) + 42.8, 94.4, 0.1);
}

TEST_F(CKDXJacketTest, RegistersAndDescriptionsGoThroughWhilePresent)
{
    StartAttached();
    // Written and read back through the driver, so the value has to survive the round trip.
    EXPECT_TRUE(device->WriteRegister(2, 0x1234));
    std::uint16_t value = 0;
    EXPECT_TRUE(device->ReadRegister(2, value));
    EXPECT_EQ(value, 0x1234);
    EXPECT_EQ(device->ReadStatus() & 0x3, 0x3) << "codec set up, format set";
    std::string text;
    EXPECT_TRUE(device->ReadDeviceString(text));
    // A search from the end that may only match at position 0 is a test for the prefix.
    EXPECT_EQ(text.rfind("JX-7", 0), 0u) << text;
    CJacketDevice::DeviceInfo info{};
    EXPECT_TRUE(device->ReadDeviceInfo(info));
    EXPECT_EQ(info[0], 52);
}

TEST_F(CKDXJacketTest, WhileAbsentNothingCallsTheDriverAndTheSettingsGoOutInFullAtAttach)
{
    ASSERT_TRUE(device->Start());
    std::size_t mark = trace.Count();
    // With no jacket the setters only store their values. The attach below must then send them all
    // at once.
    device->SetGains(28, -1);
    device->SetInput(2, 1);
    device->SetCaptureFormat(0, 1, 0, 4410);
    // The fill pattern shows that a failed read leaves the caller's buffer untouched. The string
    // and the device info below are emptied instead, which is why they start out non-empty.
    std::vector<std::int16_t> samples(4410, 0x2222);
    EXPECT_FALSE(device->Read(samples.data(), nullptr, 8820));
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0x2222; }));
    std::uint16_t value = 7;
    EXPECT_FALSE(device->WriteRegister(1, 0x040F));
    EXPECT_FALSE(device->ReadRegister(10, value));
    EXPECT_EQ(device->ReadStatus(), 0);
    std::string text = "old";
    EXPECT_FALSE(device->ReadDeviceString(text));
    EXPECT_EQ(text, "");
    CJacketDevice::DeviceInfo info;
    info.fill(0xAA);
    EXPECT_FALSE(device->ReadDeviceInfo(info));
    EXPECT_TRUE(std::all_of(info.begin(), info.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(trace.Count(), mark) << "no driver call while the jacket is absent";
    EXPECT_EQ(device->GainA(), 28);
    // The -1 has been resolved to the first gain already, without a driver.
    EXPECT_EQ(device->GainB(), 28);

    ASSERT_TRUE(jacket->Attach());
    ASSERT_TRUE(WaitPresent(true));
    // Searched from the mark, and awaited before the writes are compared, because the set-up
    // follows on the monitor's thread.
    ASSERT_TRUE(trace.WaitFor(kMarkerWritten, mark));
    // Gain 28 on both channels gives 0x045F and 0x065F with fine value 195, and input 2 gives
    // select 3.
    EXPECT_EQ(trace.WritesFrom(mark), SetupWrites(0x045F, 0x065F, 3, 195, 195, "enable=1,0 frames=4410"));
}

TEST_F(CKDXJacketTest, NotificationsOfOtherDriversChangeNothing)
{
    ASSERT_TRUE(device->Start());
    auto other = std::make_shared<NullDriver>();
    // Near misses of the jacket's name: another digit, an extra letter in front, no digit, and a
    // wholly different port.
    for (const char* name : {"KDX2:", "XKDX1:", "KDX:", "COM1:"})
        ASSERT_TRUE(DriverRegistry::Register(name, other));
    ASSERT_TRUE(jacket->Attach());
    ASSERT_TRUE(WaitPresent(true));
    ASSERT_TRUE(DriverRegistry::Unregister("KDX2:"));
    ASSERT_TRUE(DriverRegistry::Unregister("COM1:"));
    // The removal of the jacket comes after those, so once it is seen they were too.
    ASSERT_TRUE(jacket->Detach());
    ASSERT_TRUE(WaitPresent(false));
    // The monitor lets go of the handle before it closes the driver.
    ASSERT_TRUE(trace.WaitFor("close"));
    int opens = 0, closes = 0;
    for (const std::string& call : trace.CallsFrom(0)) {
        // Each comparison adds 1 when it holds; open lines are matched by prefix because they
        // carry their arguments.
        opens += call.rfind("open", 0) == 0;
        closes += call == "close";
    }
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(closes, 1);
    // The other two were removed during the test. These would otherwise stay in the shared
    // registry for later tests.
    for (const char* name : {"XKDX1:", "KDX:"})
        DriverRegistry::Unregister(name);
}

TEST_F(CKDXJacketTest, ADeviceReportedInLowerCaseIsTheJacket)
{
    // SetUp has already made a jacket with the upper-case name, so the pair is built anew.
    MakeJacket("calibrator:94", Jacket::Pace::Fast, "kdx1:");
    ASSERT_TRUE(jacket->Attach());
    ASSERT_TRUE(device->Start());
    ASSERT_TRUE(WaitPresent(true));
    EXPECT_TRUE(trace.WaitFor(kMarkerWritten));
}

TEST_F(CKDXJacketTest, ALostMarkerIsSetUpAgainWithinHalfASecond)
{
    StartAttached();
    // Gains other than 0 show that the repeated set-up uses the current settings and not the
    // cleared ones from Start.
    device->SetGains(20, 20);
    // Frozen before the mark and the loss, so that the monitor's timed check comes only when the
    // test advances the clock.
    Clock::Freeze();
    std::size_t mark = trace.Count();
    ASSERT_TRUE(jacket->LoseCodec());
    // Whenever the monitor last began its wait, half a second of the clock ends it.
    Clock::Advance(500'000);
    ASSERT_TRUE(trace.WaitFor(kMarkerWritten, mark));
    Writes writes = trace.WritesFrom(mark);
    EXPECT_EQ(writes, SetupWrites(0x043F, 0x063F, 1, 199, 199, "enable=1,0 frames=4410"));
    std::vector<std::string> calls = trace.CallsFrom(mark);
    ASSERT_FALSE(calls.empty());
    // The check reads the marker first, and the 0 it gets back is what leads to the new set-up.
    EXPECT_EQ(calls[0], "read 0x80002620 reg=10 value=0x0000 ok");
}

TEST_F(CKDXJacketTest, AMarkerThatReadsBackRightIsLeftAlone)
{
    StartAttached();
    Clock::Freeze();
    std::size_t mark = trace.Count();
    // Each round waits until its check shows in the trace before the clock moves again, so that
    // four advances give four separate checks.
    for (int check = 1; check <= 4; ++check) {
        Clock::Advance(500'000);
        // The deadline uses the steady clock, as the frozen one would never reach it.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        auto checks = [&] {
            int n = 0;
            for (const std::string& call : trace.CallsFrom(mark))
                n += call == "read 0x80002620 reg=10 value=0xB1B1 ok";
            return n;
        };
        while (checks() < check && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GE(checks(), check);
    }
    EXPECT_TRUE(trace.WritesFrom(mark).empty());
}

TEST_F(CKDXJacketTest, RemovalDuringAReadEndsItWithoutData)
{
    // At real-time pace samples come only as the clock moves. With the clock frozen a read stays
    // blocked until the removal ends it.
    MakeJacket("calibrator:94", Jacket::Pace::Realtime);
    StartAttached();
    Clock::Freeze();
    device->SetCaptureFormat(0, 1, 0, 4410);  // the capture starts now and cannot advance
    std::vector<std::int16_t> samples(4410, 0x5555);
    // Starts as true, so the false expected at the end can only have come from Read.
    std::atomic<bool> delivered{true};
    Thread reader = Thread::Start([&] {
        delivered = device->Read(samples.data(), nullptr, 8820);
        return 0u;
    });
    ASSERT_TRUE(trace.WaitFor("format 0x80002800 ok"));
    // Gives the reader time to get into its Read before the jacket is removed.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(jacket->Detach());
    // Waits without limit: if the removal did not end the read, the test would hang here.
    ASSERT_TRUE(reader.Wait(Wait::kInfinite));
    EXPECT_FALSE(delivered);
    // The pattern is intact, so the broken-off read copied nothing to the caller.
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0x5555; }));
    Clock::UseRealTime();
    EXPECT_TRUE(WaitPresent(false));
    EXPECT_TRUE(trace.WaitFor("samples 0x80002808 in=8820 out=0 fail (removed)"));
}

TEST_F(CKDXJacketTest, StartKeepsTheSecondGainAndTheInputEnable)
{
    // Every setting gets a value other than the one Start clears it to, so that what is reset can
    // be told from what is kept. The first gain, the input type and the whole capture format go
    // back to 0; the second gain of 28 and the input enable of 1 stay.
    device->SetGains(20, 28);
    device->SetInput(2, 1);
    device->SetCaptureFormat(1, 1, 1, 100);
    ASSERT_TRUE(device->Start());
    EXPECT_EQ(device->GainA(), 0);
    EXPECT_EQ(device->GainB(), 28);
    EXPECT_EQ(device->InputType(), 0);
    EXPECT_EQ(device->InputEnable(), 1);
    EXPECT_EQ(device->CaptureStereo(), 0);
    EXPECT_EQ(device->CaptureEnableA(), 0);
    EXPECT_EQ(device->CaptureEnableB(), 0);
    EXPECT_EQ(device->CaptureFrames(), 0);
}

TEST_F(CKDXJacketTest, AReadWithoutTheJacketResetsTheThresholdEvent)
{
    ASSERT_TRUE(device->Start());
    // Opens the device's own event by its name, so setting it here is seen by the device.
    Event threshold = Event::Create(false, CKDXJacket::kThresholdEventName);
    ASSERT_TRUE(threshold.AlreadyExisted());
    threshold.Set();
    std::int16_t sample = 0;
    device->Read(&sample, nullptr, 2);
    // The read has no jacket to read from but still clears the event, so an old signal is not left
    // for a later read.
    EXPECT_FALSE(threshold.IsSet());
}

// A kernel call the monitor needs while starting, and the exit code it ends with when that call
// fails.
struct FailureCase {
    const char* name;
    KernelFaults::Call call;
    std::uint32_t exitCode;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class MonitorFailureTest : public CKDXJacketTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(MonitorFailureTest, StartFailsWithTheMonitorsExitCodeAndCanBeRetried)
{
    // The fault hits one call only, which lets the second Start succeed without anything being
    // cleared.
    KernelFaults::FailNext(GetParam().call);
    EXPECT_FALSE(device->Start());
    EXPECT_EQ(device->LastMonitorExitCode(), GetParam().exitCode);
    EXPECT_TRUE(device->Start());
    // The code is that of the last monitor to end. A successful Start therefore leaves the old one
    // in place, and Stop replaces it with kMonitorOk.
    EXPECT_EQ(device->LastMonitorExitCode(), GetParam().exitCode) << "the running monitor has not ended";
    device->Stop();
    EXPECT_EQ(device->LastMonitorExitCode(), CKDXJacket::kMonitorOk);
}

INSTANTIATE_TEST_SUITE_P(Cases, MonitorFailureTest,
                         ::testing::Values(FailureCase{"noBuffer", KernelFaults::Call::Allocate, 1},
                                           FailureCase{"noQueue", KernelFaults::Call::CreateMessageQueue, 2},
                                           FailureCase{"noNotifications", KernelFaults::Call::RequestNotifications, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CKDXJacketTest, StartFailsWhenTheNamedEventCannotBeMade)
{
    // The event is needed before the monitor's thread, so this failure leaves the exit code at its
    // still-active value. A thread that cannot be created fails Start as well, and the third try
    // shows that neither failure left anything in the way.
    KernelFaults::FailNext(KernelFaults::Call::CreateEvent);
    EXPECT_FALSE(device->Start());
    EXPECT_EQ(device->LastMonitorExitCode(), Thread::kStillActive) << "no monitor was started";
    KernelFaults::FailNext(KernelFaults::Call::CreateThread);
    EXPECT_FALSE(device->Start());
    EXPECT_TRUE(device->Start());
}

// Runs three threads against one device: this one attaches and removes the jacket, one reads, and
// one changes gains and inputs.
TEST_F(CKDXJacketTest, AHundredAttachAndRemovalCyclesWithReadsAndGainChanges)
{
    ASSERT_TRUE(device->Start());
    device->SetInput(0, 1);
    device->SetCaptureFormat(0, 1, 0, 4410);
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    Thread reader = Thread::Start([&] {
        std::vector<std::int16_t> samples(4410);
        while (!stop) {
            if (device->IsPresent()) {
                // The jacket can go between the presence check and the read, so a failed read is
                // normal here and its result is ignored.
                device->Read(samples.data(), nullptr, 8820);
                ++reads;
            }
            Thread::Sleep(1);
        }
        return 0u;
    });
    Thread ui = Thread::Start([&] {
        for (int i = 0; !stop; ++i) {
            // Gains alternate between 0 and 20, and every third round picks input 3, so routing
            // and the capture format change while reads are under way.
            device->SetGains(i % 2 ? 20 : 0, -1);
            device->SetInput(i % 3 == 0 ? 3 : 0, 1);
            Thread::Sleep(1);
        }
        return 0u;
    });
    for (int cycle = 0; cycle < 100; ++cycle) {
        ASSERT_TRUE(jacket->Attach()) << cycle;
        // Each state is awaited before the next change, so that no cycle is skipped and the opens
        // can be counted exactly.
        ASSERT_TRUE(WaitPresent(true)) << cycle;
        ASSERT_TRUE(jacket->Detach()) << cycle;
        ASSERT_TRUE(WaitPresent(false)) << cycle;
    }
    // Both loops run until this flag is set, so it must come before the waits.
    stop = true;
    ASSERT_TRUE(reader.Wait(Wait::kInfinite));
    ASSERT_TRUE(ui.Wait(Wait::kInfinite));
    // Ends the monitor before the trace is counted, so that the close of the last cycle is in it.
    device->Stop();
    EXPECT_EQ(DriverRegistry::OpenHandleCount(), 0u);
    int opens = 0, closes = 0;
    for (const std::string& call : trace.CallsFrom(0)) {
        opens += call.rfind("open", 0) == 0;
        closes += call == "close";
    }
    // One open and one close for each of the 100 cycles: no handle opened twice or left behind.
    EXPECT_EQ(opens, 100);
    EXPECT_EQ(closes, 100);
    EXPECT_GT(reads.load(), 0);
}

TEST_F(CKDXJacketTest, StopClosesTheDriverAndIsSafeToRepeat)
{
    StartAttached();
    device->Stop();
    EXPECT_FALSE(device->IsPresent());
    // The second call finds nothing running and must change nothing.
    device->Stop();
    EXPECT_TRUE(trace.WaitFor("close"));
    EXPECT_EQ(DriverRegistry::OpenHandleCount(), 0u);
    // There is no new attach here, so the fresh monitor has to find a jacket that was there before
    // it.
    ASSERT_TRUE(device->Start());
    EXPECT_TRUE(WaitPresent(true)) << "a new start finds the jacket still attached";
}

}  // namespace
