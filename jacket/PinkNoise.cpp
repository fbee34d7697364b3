#include "jacket/PinkNoise.h"

#include <cmath>

PinkNoise::PinkNoise(std::uint64_t seed) : m_random(seed)
{
    // The output is white noise through the impulse response h; its variance
    // for unit-variance input is the sum of h[k]². With S(k) the sum of the
    // one-pole responses at k, h[0] = S(0) + direct, h[1] = S(1) + delayed,
    // h[k] = S(k) after, and the sum over all k of S(k)² is closed-form.
    double all = 0.0, s0 = 0.0, s1 = 0.0;
    for (int i = 0; i < kPoles; ++i) {
        s0 += kGain[i];
        s1 += kGain[i] * kPole[i];
        for (int j = 0; j < kPoles; ++j)
            all += kGain[i] * kGain[j] / (1.0 - kPole[i] * kPole[j]);
    }
    double variance =
        all - s0 * s0 - s1 * s1 + (s0 + kDirect) * (s0 + kDirect) + (s1 + kDelayedGain) * (s1 + kDelayedGain);
    m_scale = 1.0 / std::sqrt(variance);
    // Start in the filters' steady state rather than from silence, so that
    // the first seconds have the level of the rest.
    for (int i = 0; i < 44100; ++i)
        Next();
}
