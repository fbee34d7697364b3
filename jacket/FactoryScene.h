#pragma once

#include "jacket/Biquad.h"
#include "jacket/Oscillator.h"
#include "jacket/PinkNoise.h"
#include "jacket/Random.h"
#include "jacket/SignalSource.h"

// `scene:factory`: a press shop, about 90 dBA: motors humming at the
// harmonics of 50 Hz with a whine above, broadband machine noise, and the
// impacts of a press every second or so, whose peaks reach 120-130 dB and
// weigh in the noise dose.
class FactoryScene : public SignalSource {
public:
    explicit FactoryScene(std::uint64_t seed);
    void Generate(float* pascals, std::size_t count) override;

private:
    static constexpr int kHarmonics = 4;

    Random m_random;
    PinkNoise m_machineNoise;
    Biquad m_machineLow;
    double m_machineRms;
    Oscillator m_hum[kHarmonics];
    Oscillator m_whine;
    double m_humPeak, m_whinePeak;  // Pa

    // The current impact: a burst of noise and a ringing of the frame.
    std::int64_t m_impactStart = -1000000;
    std::int64_t m_nextImpact = 0;
    double m_impactPeak = 0.0;                     // Pa
    double m_noiseDecay = 1.0, m_ringDecay = 1.0;  // per sample
    double m_noiseLevel = 0.0, m_ringLevel = 0.0;
    Oscillator m_ring;
    std::int64_t m_t = 0;
};
