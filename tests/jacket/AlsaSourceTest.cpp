#include "jacket/AlsaSource.h"
#include "jacket/SignalSource.h"
#include "jacket/Transducer.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"
#include "tests/jacket/JacketRig.h"
#include "tests/support/AlsaConfig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

namespace {

double Rms(const std::vector<float>& p, std::size_t from)
{
    double sum = 0.0;
    for (std::size_t i = from; i < p.size(); ++i)
        sum += static_cast<double>(p[i]) * p[i];
    return std::sqrt(sum / static_cast<double>(p.size() - from));
}

int Crossings(const std::vector<float>& p, std::size_t from)
{
    int n = 0;
    for (std::size_t i = from + 1; i < p.size(); ++i)
        n += (p[i - 1] < 0.0f) != (p[i] < 0.0f);
    return n;
}

// The RMS pressure of a sine of `peak` (full scale 1) at the reference sensitivity.
double PascalsOf(double peak) { return peak * 32768.0 / std::sqrt(2.0) / Transducer::kReferenceSensitivity; }

// Waits, up to ten seconds, for what the jacket's watch is to do.
bool Eventually(const std::function<bool()>& done)
{
    for (int i = 0; i < 1000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

TEST(AlsaSourceTest, ReadsEveryRateFormatAndChannelAsTheJacketsSamples)
{
    struct Case {
        unsigned rate;
        const char* format;
        unsigned channels;
        unsigned channel;
    };
    const Case cases[] = {{44100, "S16_LE", 1, 0},   {48000, "S24_3LE", 2, 1}, {96000, "S32_LE", 4, 3},
                          {48000, "FLOAT_LE", 2, 0}, {96000, "S24_LE", 1, 0},  {44100, "FLOAT_LE", 6, 5},
                          {96000, "S16_LE", 2, 1},   {48000, "S32_LE", 1, 0}};
    for (const Case& c : cases) {
        AlsaConfig config;
        AlsaConfig::Device device;
        device.name = "capture";
        device.rate = c.rate;
        device.format = c.format;
        device.channels = c.channels;
        config.AddDevice(device, c.channel, 1000.0, 0.25);
        config.Apply();
        std::string form = "alsa:capture" + (c.channel ? ":" + std::to_string(c.channel) : std::string());
        SCOPED_TRACE(form + " " + std::to_string(c.rate) + " Hz " + c.format + " of " + std::to_string(c.channels));
        std::string error;
        auto source = AlsaSource::Open(form.substr(5), error);
        ASSERT_TRUE(source) << error;
        EXPECT_EQ(source->Name(), form);
        EXPECT_EQ(source->DeviceRate(), c.rate) << "the device's own rate, not refused";
        EXPECT_EQ(source->FormatName(), c.format);
        EXPECT_EQ(source->DeviceChannels(), c.channels);
        EXPECT_EQ(source->Channel(), static_cast<int>(c.channel));
        std::vector<float> p(44100 * 2);
        source->Generate(p.data(), p.size());
        // After the converter's start-up: the tone of the channel asked
        // for, at its level, at 44.1 kHz.
        EXPECT_NEAR(Rms(p, 4410) / PascalsOf(0.25), 1.0, 0.005);
        EXPECT_NEAR(Crossings(p, 4410), 2 * 1000 * (p.size() - 4410) / 44100.0, 3);
        EXPECT_EQ(source->Trouble(), "");
        EXPECT_EQ(source->Overruns(), 0u);
    }
}

TEST(AlsaSourceTest, ReadsAlsaLibsFilePluginOnItsNullPlugin)
{
    AlsaConfig config;
    config.AddFileDevice("fromfile", 500.0, 0.1);
    config.Add("pcm.null { type null }\n");
    config.Apply();
    std::string error;
    auto file = SignalSource::Create("alsa:fromfile", error);
    ASSERT_TRUE(file) << error;
    std::vector<float> p(22050);
    file->Generate(p.data(), p.size());
    EXPECT_NEAR(Rms(p, 0) / PascalsOf(0.1), 1.0, 0.002);
    EXPECT_NEAR(Crossings(p, 0), 500, 2);
    // The null device captures silence.
    auto null = SignalSource::Create("alsa:null", error);
    ASSERT_TRUE(null) << error;
    std::vector<float> quiet(4410, 1.0f);
    null->Generate(quiet.data(), quiet.size());
    EXPECT_EQ(Rms(quiet, 0), 0.0);
    EXPECT_EQ(null->Trouble(), "");
}

TEST(AlsaSourceTest, RefusesADeviceItCannotUse)
{
    AlsaConfig config;
    AlsaConfig::Device stereo;
    stereo.name = "stereo";
    stereo.channels = 2;
    config.AddDevice(stereo, 0, 1000.0, 0.25);
    AlsaConfig::Device mulaw;
    mulaw.name = "mulaw";
    mulaw.format = "MU_LAW";
    config.AddDevice(mulaw, 0, 1000.0, 0.0);
    config.Apply();
    struct Case {
        const char* form;
        const char* problem;
    } cases[] = {{"alsa:stereo:2", "has 2 channels, no channel 2 (channels count from 0)"},
                 {"alsa:missing", "alsa:missing: cannot open the capture device"},
                 {"alsa:mulaw", "offers none of the formats the meter reads"},
                 {"alsa:", "needs a capture device name"}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(SignalSource::Create(c.form, error)) << c.form;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        EXPECT_NE(error.find("accepted forms"), std::string::npos) << error;
    }
}

TEST(AlsaSourceTest, CountsAnOverrunAndCarriesOnAfterTheGap)
{
    AlsaConfig config;
    AlsaConfig::Device device;
    device.name = "overruns";
    device.xrunAfter = 44100;
    config.AddDevice(device, 0, 1000.0, 0.25);
    config.Apply();
    std::string error;
    auto source = AlsaSource::Open("overruns", error);
    ASSERT_TRUE(source) << error;
    std::vector<float> p(4410);
    std::vector<int> gaps;
    for (int chunk = 0; chunk < 20; ++chunk) {
        source->Generate(p.data(), p.size());
        if (source->TakeGap())
            gaps.push_back(chunk);
        EXPECT_NEAR(Rms(p, 0) / PascalsOf(0.25), 1.0, 0.01) << "chunk " << chunk;
    }
    EXPECT_EQ(source->Overruns(), 1u);
    EXPECT_EQ(gaps, std::vector<int>{10}) << "the chunk after the first second follows the gap";
    EXPECT_EQ(source->Trouble(), "");
}

TEST(AlsaSourceTest, TheDriverFlagsTheReadAfterAnOverrun)
{
    AlsaConfig config;
    AlsaConfig::Device device;
    device.name = "overruns";
    device.xrunAfter = 44100;
    config.AddDevice(device, 0, 1000.0, 0.25);
    config.Apply();
    JacketRig rig("alsa:overruns");
    rig.SetUp();
    std::vector<int> flagged;
    for (int chunk = 0; chunk < 20; ++chunk) {
        std::vector<std::int16_t> a;
        ASSERT_TRUE(rig.Read(&a, nullptr, 4410));
        std::uint16_t status = 0;
        ASSERT_TRUE(rig.ReadReg(9, status));
        if (status & 0x8)
            flagged.push_back(chunk);
    }
    EXPECT_EQ(flagged, std::vector<int>{10}) << "only the read after the gap";
}

TEST(AlsaSourceTest, ALiveDevicePacesTheJacketsRealtimeReadsByItself)
{
    AlsaConfig config;
    AlsaConfig::Device device;
    device.name = "capture";
    config.AddDevice(device, 0, 1000.0, 0.25);
    config.Apply();
    // The system's clock stands still: only the device's pace is left.
    Clock::Freeze();
    JacketRig rig("alsa:capture", Jacket::Pace::Realtime);
    rig.SetUp();
    std::atomic<int> reads{0};
    Thread reader = Thread::Start([&] {
        std::vector<std::int16_t> a;
        for (int i = 0; i < 5; ++i)
            if (rig.Read(&a, nullptr, 4410))
                ++reads;
        return 0u;
    });
    const bool done = Eventually([&] { return reads.load() == 5; });
    Clock::UseRealTime();  // frees a reader held by the system's clock
    EXPECT_TRUE(done) << "the reads waited for the system's clock";
    reader.Wait(Wait::kInfinite);
}

TEST(AlsaSourceTest, ADeviceThatGoesAwayPullsTheJacketOutUntilItIsBack)
{
    AlsaConfig config;
    AlsaConfig::Device device;
    device.name = "usbmic";
    device.rate = 48000;
    device.watched = true;
    config.AddDevice(device, 0, 1000.0, 0.25);
    config.Apply();
    JacketRig rig("alsa:usbmic");
    rig.SetUp();
    const double expected = 0.25 * 0.25 * 32768.0 * 32768.0 / 2.0;
    EXPECT_NEAR(rig.MeanSquareA(2) / expected, 1.0, 0.02);

    std::filesystem::remove(config.Presence("usbmic"));
    std::vector<std::int16_t> a;
    rig.Read(&a, nullptr, 4410);  // the read that finds the device gone
    EXPECT_TRUE(Eventually([&] { return !rig.jacket().IsAttached(); })) << "pulled out, as a removal";
    EXPECT_TRUE(rig.jacket().IsSourceLost());

    std::ofstream(config.Presence("usbmic")) << "plugged in again\n";
    EXPECT_TRUE(Eventually([&] { return rig.jacket().IsAttached(); })) << "plugged in again with the device";
    EXPECT_FALSE(rig.jacket().IsSourceLost());
    ASSERT_TRUE(rig.Reopen());
    rig.SetUp();
    EXPECT_NEAR(rig.MeanSquareA(2) / expected, 1.0, 0.02) << "the tone again";
}

TEST(AlsaSourceTest, ListsTheCaptureDevicesWithTheirRatesAndChannels)
{
    AlsaConfig config;
    AlsaConfig::Device a;
    a.name = "first";
    a.rate = 48000;
    a.channels = 2;
    config.AddDevice(a, 0, 1000.0, 0.25);
    AlsaConfig::Device b;
    b.name = "second";
    b.rate = 96000;
    b.format = "S24_3LE";
    b.channels = 4;
    config.AddDevice(b, 0, 1000.0, 0.25);
    config.Apply();
    std::vector<AlsaCaptureDevice> devices = AlsaSource::CaptureDevices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].name, "first");
    EXPECT_EQ(devices[0].description, "test capture first");
    EXPECT_EQ(devices[0].minRate, 48000u);
    EXPECT_EQ(devices[0].maxRate, 48000u);
    EXPECT_EQ(devices[0].minChannels, 2u);
    EXPECT_EQ(devices[0].maxChannels, 2u);
    EXPECT_EQ(devices[1].name, "second");
    EXPECT_EQ(devices[1].maxRate, 96000u);
    EXPECT_EQ(devices[1].maxChannels, 4u);
}

}  // namespace
