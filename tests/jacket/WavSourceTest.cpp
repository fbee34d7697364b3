/*
 * Writes small sound files with libsndfile into a temporary folder and plays them back as jacket
 * sources. Playback is judged by RMS pressure and by the number of sign changes, which together
 * show that level and pitch survive looping and rate conversion. The remaining tests feed in
 * unreadable, empty, damaged or extreme files and look for the reason in the error string. Each
 * file is closed before a source opens it.
 */
#include "jacket/WavSource.h"
#include "jacket/SignalSource.h"
#include "jacket/Transducer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// A 16-bit file of `seconds` of a sine of `peak` (full scale 1) in channel 0
// and silence in any other channel.
void WriteTone(const std::filesystem::path& path, int rate, int channels, double hz, double peak, double seconds)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // A failed ASSERT leaves only this helper; the calling test carries on and then meets the
    // missing file.
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // The product is cut to whole frames: 0.25 s at 44100 Hz is 11025. Zero seconds gives no
    // frames and so a file with a header but no samples, which the refusal test relies on.
    auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> samples(frames * static_cast<std::size_t>(channels), 0.0f);
    for (std::size_t i = 0; i < frames; ++i)
        samples[i * static_cast<std::size_t>(channels)] =
            static_cast<float>(peak * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    // The count is in frames, not single values: a stereo buffer holds twice as many floats as the
    // number passed here.
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
}

// A float file of the given samples, one channel.
void WriteFloats(const std::filesystem::path& path, int rate, const std::vector<float>& samples)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    // Float storage keeps NaN, infinity and values far above 1 as they are, which 16-bit samples
    // could not.
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
}

// Leaving out the first `from` samples keeps a start-up stretch out of the mean. `from` must be
// less than the size, or the division is by zero.
double RmsPascals(const std::vector<float>& p, std::size_t from = 0)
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

TEST(WavSourceTest, PlaysTheFirstChannelAtTheRecordedCountsInALoop)
{
    TempDir dir;
    auto path = dir.path() / "tone.wav";
    // 0.25 s of 1 kHz at a tenth of full scale in a stereo file.
    WriteTone(path, 44100, 2, 1000.0, 0.1, 0.25);
    std::string error;
    auto source = SignalSource::Create("wav:" + path.string(), error);
    ASSERT_TRUE(source) << error;
    std::vector<float> p(44100);
    source->Generate(p.data(), p.size());
    // 0.1 full scale is 3276.8 counts peak, which the reference sensitivity maps back to pascals.
    double expected = 0.1 * 32768.0 / std::sqrt(2.0) / Transducer::kReferenceSensitivity;
    // Averaging the silent second channel into the first would halve the ratio to 0.5, so this
    // also shows that channel 0 is played alone.
    EXPECT_NEAR(RmsPascals(p) / expected, 1.0, 0.002);
    // Four loops of a quarter of a second, with no gap: the sine goes on.
    for (std::size_t i = 0; i < 11025; ++i)
        ASSERT_FLOAT_EQ(p[i], p[i + 3 * 11025]) << i;
    // A quarter of a second holds exactly 250 cycles of 1 kHz, so the end of the file joins its
    // start without a jump and the count matches an unbroken tone.
    EXPECT_NEAR(Crossings(p, 0), 2000, 2);
}

TEST(WavSourceTest, ConvertsOtherRatesToTheJacketsRate)
{
    TempDir dir;
    auto path = dir.path() / "tone48k.wav";
    // Two seconds are written and only one is generated, so the end of the file is not reached and
    // looping plays no part.
    WriteTone(path, 48000, 1, 1000.0, 0.2, 2.0);
    std::string error;
    auto wav = WavSource::Open(path.string(), error);
    ASSERT_TRUE(wav) << error;
    EXPECT_EQ(wav->FileRate(), 48000);
    std::vector<float> p(44100);
    wav->Generate(p.data(), p.size());
    double expected = 0.2 * 32768.0 / std::sqrt(2.0) / Transducer::kReferenceSensitivity;
    // After the converter's start-up, the same tone at the same level.
    EXPECT_NEAR(RmsPascals(p, 4410) / expected, 1.0, 0.01);
    // The 0.9 s left after the skipped samples hold 900 cycles, or 1800 sign changes. Played
    // without conversion, the tone would drop to 918.75 Hz and give about 1654.
    EXPECT_NEAR(Crossings(p, 4410), 1800, 3);
}

TEST(WavSourceTest, RefusesWhatItCannotPlay)
{
    TempDir dir;
    auto text = dir.path() / "notes.wav";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before anything reads it.
    std::ofstream(text) << "this is not a recording\n";
    auto empty = dir.path() / "empty.wav";
    WriteTone(empty, 44100, 1, 1000.0, 0.1, 0.0);
    struct Case {
        std::string path;
        const char* problem;
    } cases[] = {{text.string(), "not a sound file libsndfile can read"},
                 {dir.path().string(), "is a folder"},
                 {empty.string(), "has no samples"},
                 {(dir.path() / "missing.wav").string(), "no such file"}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(SignalSource::Create("wav:" + c.path, error)) << c.path;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find("accepted forms"), std::string::npos) << error;
    }
}

TEST(WavSourceTest, RefusesSamplesThatAreNotFiniteNumbers)
{
    TempDir dir;
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (float value : bad) {
        std::vector<float> samples(44100, 0.25f);
        // The bad value sits well inside the file, so looking at the opening samples alone would
        // miss it. The message must give this same index, counted from zero.
        samples[30000] = value;
        auto path = dir.path() / "damaged.wav";
        WriteFloats(path, 44100, samples);
        std::string error;
        EXPECT_FALSE(SignalSource::Create("wav:" + path.string(), error)) << value;
        EXPECT_NE(error.find("sample 30000"), std::string::npos) << error;
        EXPECT_NE(error.find("not a finite number"), std::string::npos) << error;
        EXPECT_NE(error.find("accepted forms"), std::string::npos) << error;
    }
    // A sound sample far above full scale is a loud recording, not damage.
    std::vector<float> loud(4410, 1e30f);
    // 1e30 is still finite, as a float reaches about 3.4e38. Only opening is tested here; no
    // samples are generated from this file.
    WriteFloats(dir.path() / "loud.wav", 44100, loud);
    std::string error;
    EXPECT_TRUE(SignalSource::Create("wav:" + (dir.path() / "loud.wav").string(), error)) << error;
}

TEST(WavSourceTest, RefusesRatesTheConverterCannotReach)
{
    TempDir dir;
    struct Case {
        int rate;
        bool plays;
    };
    // The converter takes ratios from 1/256 to 256: 172.27 Hz to 11.29 MHz.
    const Case cases[] = {{1, false},       {172, false},      {173, true},        {8000, true},
                          {11289600, true}, {11289601, false}, {1000000000, false}};
    // Both ends are tried from either side: 44100 / 256 is 172.27, so 172 is refused and 173
    // plays, while 44100 * 256 is exactly 11289600, which still plays.
    for (const Case& c : cases) {
        auto path = dir.path() / ("rate" + std::to_string(c.rate) + ".wav");
        // At 11289600 Hz these 2000 samples last under 0.2 ms, so generating 0.1 s runs through
        // the file more than 560 times. At 173 Hz they last over 11 s.
        WriteFloats(path, c.rate, std::vector<float>(2000, 0.1f));
        std::string error;
        auto source = SignalSource::Create("wav:" + path.string(), error);
        EXPECT_EQ(source != nullptr, c.plays) << c.rate << ": " << error;
        if (!c.plays) {
            EXPECT_NE(error.find(std::to_string(c.rate) + " Hz"), std::string::npos) << error;
            EXPECT_NE(error.find("cannot be converted"), std::string::npos) << error;
        } else {
            std::vector<float> p(4410);
            source->Generate(p.data(), p.size());
            // Asked after Generate, so that an accepted rate is also tried on real samples and not
            // just at opening.
            EXPECT_EQ(source->Trouble(), "") << c.rate;
        }
    }
}

}  // namespace
