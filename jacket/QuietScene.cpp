/*
 * Sums two filtered pink noises, a low rumble and a mid-band hiss, under one slow gain. The gain
 * follows the sample clock m_t, and the filters and noises keep their state between calls, so
 * successive calls continue one signal.
 */
#include "jacket/QuietScene.h"

#include "jacket/Random.h"
#include "jacket/SceneTuning.h"

#include <algorithm>
#include <cmath>
#include <numbers>

QuietScene::QuietScene(std::uint64_t seed)
    : m_rumbleNoise(seed ^ 0x11),
      m_airNoise(seed ^ 0x12),
      m_rumble1(Biquad::LowPass(180.0, 0.707)),
      m_rumble2(Biquad::LowPass(180.0, 0.707)),
      m_airHigh(Biquad::HighPass(300.0, 0.707)),
      m_airLow(Biquad::LowPass(3000.0, 0.707)),
      m_rumbleRms(PressureOf(SceneTuning::kQuietRumbleDb)),
      m_airRms(PressureOf(SceneTuning::kQuietAirDb))
{
    SetName("scene:quiet");
    // A third generator is needed just here, to give each seed its own starting point in the
    // drift.
    Random r(seed ^ 0x13);
    m_driftPhase1 = r.Uniform(0.0, 2.0 * std::numbers::pi);
    m_driftPhase2 = r.Uniform(0.0, 2.0 * std::numbers::pi);
}

void QuietScene::Generate(float* pascals, std::size_t count)
{
    constexpr std::size_t kBlock = 64;
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    for (std::size_t start = 0; start < count; start += kBlock) {
        std::size_t n = std::min(kBlock, count - start);
        double seconds = static_cast<double>(m_t) / kSampleRate;
        // Two unrelated periods keep the drift from repeating soon; together they reach at most
        // 1.8 dB, a factor of about 1.23.
        double driftDb = 1.2 * std::sin(kTwoPi * seconds / 23.0 + m_driftPhase1) +
            0.6 * std::sin(kTwoPi * seconds / 7.3 + m_driftPhase2);
        // Computed once per block of at most 64 samples (about 1.5 ms), over which the drift
        // hardly moves.
        double drift = std::pow(10.0, driftDb / 20.0);
        double rumble = m_rumbleRms * drift;
        double air = m_airRms * drift;
        for (std::size_t i = 0; i < n; ++i) {
            double r = m_rumble2.Process(m_rumble1.Process(m_rumbleNoise.Next()));
            double a = m_airLow.Process(m_airHigh.Process(m_airNoise.Next()));
            pascals[start + i] = static_cast<float>(rumble * r + air * a);
        }
        m_t += static_cast<std::int64_t>(n);
    }
}
