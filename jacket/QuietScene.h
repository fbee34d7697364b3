#pragma once

#include "jacket/Biquad.h"
#include "jacket/PinkNoise.h"
#include "jacket/SignalSource.h"

// `scene:quiet`: a quiet room at night, about 35 dBA: the rumble of distant
// traffic and the hiss of ventilation, slowly breathing by a dB or two.
class QuietScene : public SignalSource {
public:
    explicit QuietScene(std::uint64_t seed);
    void Generate(float* pascals, std::size_t count) override;

private:
    PinkNoise m_rumbleNoise, m_airNoise;
    Biquad m_rumble1, m_rumble2, m_airHigh, m_airLow;
    double m_rumbleRms, m_airRms;  // Pa, before the filters
    double m_driftPhase1, m_driftPhase2;
    std::int64_t m_t = 0;  // samples generated
};
