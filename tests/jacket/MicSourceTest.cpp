/*
 * Checks how a microphone's sensitivity and correction file change the pressure a signal source
 * delivers, for a recording and for a live ALSA device. Each test builds a source from its text
 * form with a fake loader that logs its calls and returns a filter halving the signal. Levels are
 * compared as RMS ratios, so the factors can be read off directly: 0.5 for the filter, 0.5 for a
 * doubled sensitivity, 0.25 for both.
 */
#include "jacket/MicSource.h"
#include "jacket/SignalSource.h"
#include "tests/support/AlsaConfig.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// A filter that scales by a factor, standing for a microphone's correction.
class Scale : public PressureFilter {
public:
    explicit Scale(float factor) : m_factor(factor) {}
    void Apply(float* pascals, std::size_t count) override
    {
        for (std::size_t i = 0; i < count; ++i)
            pascals[i] *= m_factor;
    }

private:
    float m_factor;
};

// The loader's calls, and a file named "bad" refused as malformed.
struct Loads {
    // Both lists grow together, one entry for each call of the loader, a refused one included.
    std::vector<std::string> paths;
    std::vector<bool> withSensFactor;
    MicOptions Options(const std::string& defaultPath = {})
    {
        MicOptions mic;
        mic.defaultPath = defaultPath;
        // The loader captures this object by pointer, so the Loads must outlive every use of the
        // options it hands out.
        mic.load = [this](const std::string& path, bool sens, std::string& error) -> std::unique_ptr<PressureFilter> {
            paths.push_back(path);
            withSensFactor.push_back(sens);
            // A refusal is a null filter together with an error text, which should reach the
            // caller of Create.
            if (path == "bad") {
                error = "bad:3: the frequencies do not rise";
                return nullptr;
            }
            return std::make_unique<Scale>(0.5f);
        };
        return mic;
    }
};

// Writes one second of a 1000 Hz tone as 32-bit float, so no rounding to integers disturbs the
// ratios. The file lies in the caller's temporary folder and lasts as long as that does.
std::string WriteTone(const TempDir& dir)
{
    auto path = dir.path() / "tone.wav";
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr);
    std::vector<float> samples(44100);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(0.25 * std::sin(2.0 * std::numbers::pi * 1000.0 * i / 44100.0));
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    // The file has to be closed before a source opens it, so that its header and data are
    // complete.
    sf_close(file);
    return path.string();
}

double Rms(const std::vector<float>& p)
{
    double sum = 0.0;
    for (float v : p)
        sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(p.size()));
}

// Each call makes a new source and reads from the recording's start, so two results cover the same
// 44,100 samples. A failed source gives NAN, which fails the comparison that uses it.
double RmsOf(const std::string& form, const MicOptions& mic)
{
    std::string error;
    auto source = SignalSource::Create(form, error, SignalSource::kDefaultSeed, mic);
    EXPECT_TRUE(source) << error;
    if (!source)
        return NAN;
    std::vector<float> p(44100);
    source->Generate(p.data(), p.size());
    return Rms(p);
}

TEST(MicSourceTest, AMicrophonesSensitivityAndCorrectionChangeWhatTheJacketHears)
{
    TempDir dir;
    const std::string wav = "wav:" + WriteTone(dir);
    Loads loads;
    const double plain = RmsOf(wav, {});
    // The reference sensitivity reads as the recording does.
    EXPECT_NEAR(RmsOf(wav + "?sens=11.053994", loads.Options()) / plain, 1.0, 1e-6);
    // Twice as sensitive a microphone: half the pressure for the same samples.
    EXPECT_NEAR(RmsOf(wav + "?sens=22.107988", loads.Options()) / plain, 0.5, 1e-6);
    EXPECT_TRUE(loads.paths.empty());
    // The "&" also separates options, yet here it is part of a file name and must reach the loader
    // intact.
    EXPECT_NEAR(RmsOf(wav + "?mic=" + dir.path().string() + "/a&b.txt", loads.Options()) / plain, 0.5, 1e-6);
    EXPECT_NEAR(RmsOf(wav + "?sens=22.107988&mic=m.txt", loads.Options()) / plain, 0.25, 1e-6);
    EXPECT_EQ(loads.paths, (std::vector<std::string>{dir.path().string() + "/a&b.txt", "m.txt"}));
    EXPECT_EQ(loads.withSensFactor, (std::vector<bool>{true, false})) << "a sensitivity given takes the file's place";
    // A recording keeps to the microphone it names: the default is a live source's.
    EXPECT_NEAR(RmsOf(wav, loads.Options("default.txt")) / plain, 1.0, 1e-6);
    // Still two calls, so the default microphone was not even loaded.
    EXPECT_EQ(loads.paths.size(), 2u);
}

TEST(MicSourceTest, ALiveSourceTakesTheDefaultMicrophoneAndPassesItsGapsOn)
{
    AlsaConfig config;
    AlsaConfig::Device device;
    device.name = "usbmic";
    device.rate = 48000;
    device.xrunAfter = 20000;
    config.AddDevice(device, 0, 1000.0, 0.25);
    // The device has to be in the configuration before Create opens it by name.
    config.Apply();
    Loads loads;
    std::string error;
    auto source = SignalSource::Create("alsa:usbmic", error, SignalSource::kDefaultSeed, loads.Options("umik.txt"));
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->Name(), "alsa:usbmic?mic=umik.txt");
    EXPECT_EQ(loads.paths, std::vector<std::string>{"umik.txt"});
    std::vector<float> p(4410);
    int gaps = 0;
    // Ten reads make one second, about 48,000 frames at the device's rate, so the overrun set at
    // 20,000 falls inside the run.
    for (int i = 0; i < 10; ++i) {
        source->Generate(p.data(), p.size());
        // Asked after each read; a flag that stayed up once taken would be counted again and make
        // the sum exceed 1.
        gaps += source->TakeGap();
    }
    EXPECT_EQ(gaps, 1);
    // Uses the last block, 100 whole periods of 1000 Hz. Amplitude 0.25 is 8192 counts, halved by
    // the filter to 4096, 2896 as RMS, and at 362.2 counts per pascal about 8.0 Pa.
    EXPECT_NEAR(Rms(p) / (0.5 * 0.25 * 32768.0 / std::sqrt(2.0) / 362.21798), 1.0, 0.01);
    EXPECT_FALSE(source->IsGone());
}

TEST(MicSourceTest, RefusesAMicrophoneItCannotUse)
{
    TempDir dir;
    const std::string wav = "wav:" + WriteTone(dir);
    Loads loads;
    const struct {
        std::string form;
        bool withLoader;
        const char* problem;
    } cases[] = {
        {wav + "?mic=bad", true, "bad:3: the frequencies do not rise"},
        {wav + "?mic=", true, "mic= needs a correction file's path"},
        {wav + "?sens=0", true, "sensitivity \"0\" is not a number of mV/Pa"},
        {wav + "?sens=loud", true, "sensitivity \"loud\" is not a number of mV/Pa"},
        {wav + "?mic=a&mic=b", true, "names its mic twice"},
        {wav + "?mic=a.txt", false, "microphone correction files are not read here"},
    };
    // Each refusal must give both its own reason and the list of accepted forms; without a loader,
    // even a well-formed mic= is refused.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(SignalSource::Create(c.form, error, SignalSource::kDefaultSeed,
                                          c.withLoader ? loads.Options() : MicOptions{}))
            << c.form;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        EXPECT_NE(error.find("accepted forms"), std::string::npos) << error;
    }
}

}  // namespace
