/*
 * Builds the pressure signal sample by sample as a sum of filtered machine noise, four hum
 * harmonics, a whine and, for a third of a second after each strike, decaying noise and ringing.
 * The constructor fixes the levels and the first strike. Generate carries the time, the
 * oscillators and the decay levels from call to call, so consecutive calls join up.
 */
#include "jacket/FactoryScene.h"

#include "jacket/SceneTuning.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kHumShare[] = {1.0, 0.7, 0.5, 0.3};
constexpr std::int64_t kImpactLength = 44100 / 3;
// The swell is worked out once per block, being slow (2.5 s a cycle) against 32 samples.
constexpr std::size_t kBlock = 32;

}  // namespace

FactoryScene::FactoryScene(std::uint64_t seed)
    : m_random(seed ^ 0x41),
      m_machineNoise(seed ^ 0x42),
      m_machineLow(Biquad::LowPass(5000.0, 0.707)),
      m_machineRms(PressureOf(SceneTuning::kFactoryMachineDb)),
      m_whine(2400.0),
      m_humPeak(std::sqrt(2.0) * PressureOf(SceneTuning::kFactoryHumDb)),
      m_whinePeak(std::sqrt(2.0) * PressureOf(SceneTuning::kFactoryWhineDb))
{
    SetName("scene:factory");
    for (int h = 0; h < kHarmonics; ++h)
        m_hum[h] = Oscillator(100.0 * (h + 1), kSampleRate, m_random.Uniform(0.0, 2.0 * std::numbers::pi));
    m_nextImpact = static_cast<std::int64_t>(m_random.Uniform(0.2, 1.0) * kSampleRate);
}

void FactoryScene::Generate(float* pascals, std::size_t count)
{
    for (std::size_t start = 0; start < count; start += kBlock) {
        std::size_t n = std::min(kBlock, count - start);
        double now = static_cast<double>(m_t) / kSampleRate;
        // The press's cycle swells the machine noise a little.
        double swell = 1.0 + 0.1 * std::sin(2.0 * std::numbers::pi * now / 2.5);
        for (std::size_t i = 0; i < n; ++i) {
            std::int64_t t = m_t + static_cast<std::int64_t>(i);
            if (t >= m_nextImpact) {
                m_impactStart = t;
                m_impactPeak = PressureOf(SceneTuning::kFactoryImpactDb + m_random.Uniform(-4.0, 3.0));
                // Time constants in seconds become factors per sample: after the time constant
                // times kSampleRate samples, the level has fallen to 1/e. The slowest, 25 ms, fits
                // about 13 times into kImpactLength, so cutting the burst off there leaves no step
                // to hear.
                m_noiseDecay = std::exp(-1.0 / (m_random.Uniform(0.0015, 0.004) * kSampleRate));
                m_ringDecay = std::exp(-1.0 / (m_random.Uniform(0.010, 0.025) * kSampleRate));
                m_noiseLevel = m_impactPeak;
                m_ringLevel = 0.15 * m_impactPeak;
                m_ring = Oscillator(m_random.Uniform(700.0, 1600.0));
                // Strikes are at least 0.8 s apart, so one has died away before the next reuses
                // its fields.
                m_nextImpact = t + static_cast<std::int64_t>(m_random.Uniform(0.8, 2.2) * kSampleRate);
            }
            double v = swell * m_machineRms * m_machineLow.Process(m_machineNoise.Next());
            for (int h = 0; h < kHarmonics; ++h)
                v += m_humPeak * kHumShare[h] * m_hum[h].Next();
            v += m_whinePeak * m_whine.Next();
            if (t - m_impactStart < kImpactLength) {
                // Noise of unit peak-ish: a uniform in [-1, 1).
                v += m_noiseLevel * (2.0 * m_random.Uniform() - 1.0) + m_ringLevel * m_ring.Next();
                m_noiseLevel *= m_noiseDecay;
                m_ringLevel *= m_ringDecay;
            }
            pascals[start + i] = static_cast<float>(v);
        }
        m_t += static_cast<std::int64_t>(n);
    }
}
