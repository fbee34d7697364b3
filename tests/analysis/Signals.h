/*
 * Makes test signals as vectors of 16-bit samples and passes them to an analyzer block by block. A
 * source keeps its phase or generator state between calls of Next, so consecutive blocks join into
 * one signal, and Feed takes the source by reference so that a later call carries on where the
 * last one stopped. Ending an interval is left to the caller.
 */
#pragma once

#include "analysis/LevelAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

// Test signals in 441-sample blocks.
namespace signals {

using Block = std::vector<std::int16_t>;

inline Block Silence() { return Block(CLevelAnalyzer::kBlockSamples, 0); }

// A continuous sine across calls, rounded to 16 bits.
class Tone {
public:
    Tone(double hz, double amplitude, double rate = 44100.0)
        : m_step(2.0 * std::numbers::pi * hz / rate), m_amp(amplitude)
    {
    }
    Block Next(int n = CLevelAnalyzer::kBlockSamples)
    {
        Block b(static_cast<std::size_t>(n));
        for (auto& v : b) {
            // There is no clamp here, so the amplitude must not exceed 32767.
            v = static_cast<std::int16_t>(std::lround(m_amp * std::sin(m_phase)));
            m_phase += m_step;
        }
        return b;
    }

private:
    double m_step;
    double m_amp;
    double m_phase = 0.0;
};

// Gaussian noise, clipped to 16 bits.
class Noise {
public:
    explicit Noise(float sigma, unsigned seed = 1) : m_rng(seed), m_dist(0.0f, sigma) {}
    Block Next(int n = CLevelAnalyzer::kBlockSamples)
    {
        Block b(static_cast<std::size_t>(n));
        // The clamp has to come before the cast, because converting a float outside the 16-bit
        // range is undefined.
        for (auto& v : b)
            v = static_cast<std::int16_t>(std::clamp(m_dist(m_rng), -32768.0f, 32767.0f));
        return b;
    }

private:
    std::mt19937 m_rng;
    std::normal_distribution<float> m_dist;
};

template <class Source> void Feed(CLevelAnalyzer& an, Source& source, int blocks)
{
    for (int i = 0; i < blocks; ++i) {
        Block b = source.Next();
        an.ProcessBlock(b.data());
    }
}

inline void FeedSilence(CLevelAnalyzer& an, int blocks)
{
    Block b = Silence();
    for (int i = 0; i < blocks; ++i)
        an.ProcessBlock(b.data());
}

// 10·log10(0.00005): the level of digital silence before offsets.
inline constexpr double kSilenceDb = -43.01029995663981;

}  // namespace signals
