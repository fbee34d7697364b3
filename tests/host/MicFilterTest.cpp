#include "host/MicFilter.h"
#include "jacket/SignalSource.h"
#include "tests/support/AlsaConfig.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <vector>

namespace {

std::string Write(const TempDir& dir, const std::string& name, const std::string& text)
{
    auto path = dir.path() / name;
    std::ofstream(path) << text;
    return path.string();
}

// Two seconds of a sine at a quarter of full scale.
std::string Tone(const TempDir& dir, double hz)
{
    auto path = dir.path() / ("tone" + std::to_string(static_cast<int>(hz)) + ".wav");
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr);
    std::vector<float> samples(2 * 44100);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(0.25 * std::sin(2.0 * std::numbers::pi * hz * i / 44100.0));
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    return path.string();
}

// The level of a source in dB re its plain recording, the start-up left out.
double LevelDb(const std::string& form, const std::string& plainForm)
{
    MicOptions mic;
    mic.load = &MicFilter::Load;
    auto rms = [&](const std::string& f) -> double {
        std::string error;
        auto source = SignalSource::Create(f, error, SignalSource::kDefaultSeed, mic);
        EXPECT_TRUE(source) << error;
        if (!source)
            return NAN;
        std::vector<float> p(88200);
        source->Generate(p.data(), p.size());
        double sum = 0.0;
        for (std::size_t i = 22050; i < p.size(); ++i)
            sum += static_cast<double>(p[i]) * p[i];
        return std::sqrt(sum / static_cast<double>(p.size() - 22050));
    };
    return 20.0 * std::log10(rms(form) / rms(plainForm));
}

TEST(MicFilterTest, ASourceHearsThroughTheMicrophonesFile)
{
    TempDir dir;
    const std::string shelf = Write(dir, "shelf.txt", "* +6 dB above 5 kHz\n20 0\n4500 0\n5000 6\n20000 6\n");
    const std::string hot = Write(dir, "hot.txt", "\"Sens Factor =+2dB\"\n20 0\n20000 0\n");
    for (double hz : {1000.0, 8000.0, 12500.0}) {
        const std::string wav = "wav:" + Tone(dir, hz);
        EXPECT_NEAR(LevelDb(wav + "?mic=" + shelf, wav), hz > 5000 ? -6.0 : 0.0, 0.1) << hz << " Hz";
    }
    const std::string wav = "wav:" + Tone(dir, 1000.0);
    EXPECT_NEAR(LevelDb(wav + "?mic=" + hot, wav), -2.0, 0.05) << "the Sens Factor taken off";
    EXPECT_NEAR(LevelDb(wav + "?sens=5.526997&mic=" + hot, wav), 6.02, 0.05) << "a sensitivity in its place";
}

TEST(MicFilterTest, Tvk7RefusesAMalformedMicrophoneFileNamingItsLine)
{
    TempDir dir;
    AlsaConfig config;
    AlsaConfig::Device device;
    device.name = "usbmic";
    config.AddDevice(device, 0, 1000.0, 0.25);
    config.Apply();
    const std::string bad = Write(dir, "bad.txt", "* a microphone\n100 0\n50 1\n");
    const std::string good = Write(dir, "good.txt", "100 0\n1000 0.5\n");
    const std::string root = (dir.path() / "root").string();
    ProgramResult r =
        RunProgram(TVK7, "--ui headless --pace fast --jacket alsa:usbmic --mic " + bad + " --root " + root, dir.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.err, ::testing::HasSubstr(bad + ":3: the frequencies do not rise (50 Hz after 100 Hz)"));
    std::ofstream(dir.path() / "quit.script") << "quit\n";
    r = RunProgram(TVK7,
                   "--ui headless --pace fast --jacket alsa:usbmic --mic " + good + " --root " + root + " --script " +
                       (dir.path() / "quit.script").string(),
                   dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace
