#pragma once

#include "jacket/Biquad.h"
#include "jacket/PinkNoise.h"
#include "jacket/Random.h"
#include "jacket/SignalSource.h"

// `scene:office`: an open-plan office, about 55 dBA: air conditioning,
// people talking in bursts of syllables with pauses between, and typing.
class OfficeScene : public SignalSource {
public:
    explicit OfficeScene(std::uint64_t seed);
    void Generate(float* pascals, std::size_t count) override;

private:
    void NextSpurt();
    void NextSyllable();
    double Speech();
    double Typing();

    Random m_random;
    PinkNoise m_hvacNoise;
    Biquad m_hvacLow;
    double m_hvacRms;

    // Speech: a glottal pulse train through three formant filters, shaped
    // by syllables inside talk spurts.
    bool m_talking = false;
    std::int64_t m_spurtEnd = 0;       // sample at which the spurt or pause ends
    std::int64_t m_syllableStart = 0;  // samples
    std::int64_t m_syllableLength = 1;
    double m_syllableGain = 0.0;
    double m_spurtGain = 1.0;
    double m_f0 = 120.0;
    double m_phase = 0.0;
    double m_lastPulse = 0.0;
    Biquad m_formant[3];
    double m_formantGain[3] = {1.0, 0.6, 0.3};
    double m_speechPeak;  // Pa

    // Typing: clicks while nobody talks.
    bool m_typing = false;
    std::int64_t m_nextClick = 0;
    std::int64_t m_clickStart = -1000000;
    double m_clickGain = 0.0;
    Biquad m_clickHigh;
    double m_clickPeak;  // Pa

    std::int64_t m_t = 0;
};
