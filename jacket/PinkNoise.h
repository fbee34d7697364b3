#pragma once

#include "jacket/Random.h"

#include <cstdint>

// Pink noise (-3 dB per octave from about 10 Hz to 20 kHz at 44.1 kHz) of
// unit RMS: white noise through a sum of one-pole filters whose corners are
// spread over the audio band.
class PinkNoise {
public:
    explicit PinkNoise(std::uint64_t seed);
    double Next()
    {
        double w = m_random.Gaussian();
        double sum = 0.0;
        for (int i = 0; i < kPoles; ++i) {
            m_state[i] = kPole[i] * m_state[i] + kGain[i] * w;
            sum += m_state[i];
        }
        double pink = sum + m_delayed + w * kDirect;
        m_delayed = w * kDelayedGain;
        return pink * m_scale;
    }

private:
    static constexpr int kPoles = 6;
    static constexpr double kPole[kPoles] = {0.99886, 0.99332, 0.96900, 0.86650, 0.55000, -0.7616};
    static constexpr double kGain[kPoles] = {0.0555179, 0.0750759, 0.1538520, 0.3104856, 0.5329522, -0.0168980};
    static constexpr double kDirect = 0.5362;
    static constexpr double kDelayedGain = 0.115926;

    Random m_random;
    double m_state[kPoles] = {};
    double m_delayed = 0.0;
    double m_scale = 1.0;
};
