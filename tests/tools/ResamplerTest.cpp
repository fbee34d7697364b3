#include "tools/analyze/Resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

std::vector<float> Sine(double hz, int rate, std::size_t frames, double amplitude = 0.5)
{
    std::vector<float> out(frames);
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return out;
}

// The input handed over in pieces of piece samples (0: all at once).
std::vector<float> Convert(const std::vector<float>& in, int from, int to, std::size_t piece)
{
    Resampler r;
    std::string error;
    EXPECT_TRUE(r.Start(from, to, error)) << error;
    std::vector<float> out;
    if (piece == 0)
        piece = in.size();
    for (std::size_t at = 0; at < in.size(); at += piece) {
        std::size_t n = std::min(piece, in.size() - at);
        EXPECT_TRUE(r.Convert(in.data() + at, n, false, out, error)) << error;
    }
    EXPECT_TRUE(r.Convert(nullptr, 0, true, out, error)) << error;
    return out;
}

struct RateCase {
    const char* name;
    int from;
    std::size_t frames;
};

class ResamplerRates : public ::testing::TestWithParam<RateCase> {};

// The whole output is the input's length times the ratio, rounded, and the
// same samples however the input is split; a 1 kHz sine comes out as the
// same sine at 44.1 kHz, neither delayed nor louder or softer.
TEST_P(ResamplerRates, LengthPhaseAndLevelKept)
{
    const RateCase& c = GetParam();
    const std::vector<float> in = Sine(1000.0, c.from, c.frames);
    const std::vector<float> whole = Convert(in, c.from, 44100, 0);
    ASSERT_EQ(whole.size(), static_cast<std::size_t>(std::llround(static_cast<double>(c.frames) * 44100 / c.from)));
    for (std::size_t piece : {1000u, 4097u})
        EXPECT_EQ(Convert(in, c.from, 44100, piece), whole) << "in pieces of " << piece;

    const std::vector<float> twin = Sine(1000.0, 44100, whole.size());
    double worst = 0, energy = 0, twinEnergy = 0;
    // The ends, where the input starts and stops abruptly, left out.
    for (std::size_t i = 2000; i + 2000 < whole.size(); ++i) {
        worst = std::max(worst, std::abs(static_cast<double>(whole[i]) - twin[i]));
        energy += static_cast<double>(whole[i]) * whole[i];
        twinEnergy += static_cast<double>(twin[i]) * twin[i];
    }
    EXPECT_LT(worst, 1e-4) << "a sample away from the sine of the meter's rate";
    EXPECT_NEAR(10 * std::log10(energy / twinEnergy), 0.0, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Rates, ResamplerRates,
                         ::testing::Values(RateCase{"from8000", 8000, 24001}, RateCase{"from22050", 22050, 66150},
                                           RateCase{"from32000", 32000, 96003}, RateCase{"from48000", 48000, 144000},
                                           RateCase{"from96000", 96000, 288007}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Resampler, RefusesARateItCannotConvert)
{
    for (int rate : {0, -44100}) {
        Resampler r;
        std::string error;
        EXPECT_FALSE(r.Start(rate, 44100, error));
        EXPECT_EQ(error, "a sample rate of " + std::to_string(rate) + " Hz cannot be converted to 44100 Hz");
    }
}

}  // namespace
