/*
 * Mixes three parts sample by sample: low-passed pink noise that runs throughout, formant-filtered
 * speech and high-passed key clicks. A timer flips the scene between talk, which starts syllables,
 * and pauses, which may allow typing. m_t is the one clock behind all the timers, and m_random
 * feeds both speech and typing, so changing the number or order of draws changes the signal of a
 * given seed.
 */
#include "jacket/OfficeScene.h"

#include "jacket/SceneTuning.h"

#include <cmath>
#include <numbers>

namespace {

// Formant frequencies (Hz) of a few vowels.
constexpr double kVowels[][3] = {
    {730, 1090, 2440}, {530, 1840, 2480}, {270, 2290, 3010}, {570, 840, 2410}, {300, 870, 2240}, {660, 1720, 2410},
};
constexpr double kQ[3] = {5.0, 8.0, 10.0};

std::int64_t Samples(double seconds) { return static_cast<std::int64_t>(seconds * SignalSource::kSampleRate); }

}  // namespace

OfficeScene::OfficeScene(std::uint64_t seed)
    : m_random(seed ^ 0x21),
      m_hvacNoise(seed ^ 0x22),
      m_hvacLow(Biquad::LowPass(600.0, 0.707)),
      m_hvacRms(PressureOf(SceneTuning::kOfficeHvacDb)),
      m_speechPeak(PressureOf(SceneTuning::kOfficeSpeechDb)),
      m_clickHigh(Biquad::HighPass(1500.0, 0.707)),
      m_clickPeak(PressureOf(SceneTuning::kOfficeClickDb))
{
    SetName("scene:office");
    for (int i = 0; i < 3; ++i)
        m_formant[i] = Biquad::BandPass(kVowels[0][i], kQ[i]);
    // The scene opens in a pause without typing, as both flags start false; the first switch, 0.2
    // to 1 s in, begins talk.
    m_spurtEnd = Samples(m_random.Uniform(0.2, 1.0));
}

void OfficeScene::NextSpurt()
{
    m_talking = !m_talking;
    if (m_talking) {
        m_spurtEnd = m_t + Samples(m_random.Uniform(1.5, 5.0));
        // Two kinds of voices at varying distances.
        m_f0 = m_random.Uniform() < 0.5 ? m_random.Uniform(100.0, 135.0) : m_random.Uniform(185.0, 235.0);
        // From -4 to +3 dB, a factor of about 0.63 to 1.41, held for the whole spurt.
        m_spurtGain = std::pow(10.0, m_random.Uniform(-4.0, 3.0) / 20.0);
        m_typing = false;
        NextSyllable();
    } else {
        m_spurtEnd = m_t + Samples(m_random.Uniform(0.5, 3.5));
        m_typing = m_random.Uniform() < 0.6;
        m_nextClick = m_t + Samples(m_random.Uniform(0.05, 0.3));
    }
}

void OfficeScene::NextSyllable()
{
    // The start lies 20 to 90 ms ahead, which makes the gap between syllables: a negative `into`
    // in Speech keeps the envelope at zero.
    m_syllableStart = m_t + Samples(m_random.Uniform(0.02, 0.09));
    m_syllableLength = Samples(m_random.Uniform(0.12, 0.26));
    m_syllableGain = m_random.Uniform(0.45, 1.0);
    const double* vowel = kVowels[m_random.Next() % (sizeof kVowels / sizeof kVowels[0])];
    // Each formant moves by its own factor within 7%, so 730 Hz lands between about 679 and 781
    // Hz.
    for (int i = 0; i < 3; ++i)
        m_formant[i].Retune(Biquad::BandPass(vowel[i] * m_random.Uniform(0.93, 1.07), kQ[i]));
}

double OfficeScene::Speech()
{
    if (!m_talking)
        return 0.0;
    std::int64_t into = m_t - m_syllableStart;
    if (into >= m_syllableLength)
        NextSyllable();
    double envelope = 0.0;
    if (into >= 0 && into < m_syllableLength) {
        // sin² leaves no step at either end of a syllable: a quarter of the way in it is 0.5, in
        // the middle 1.
        double s = std::sin(std::numbers::pi * static_cast<double>(into) / static_cast<double>(m_syllableLength));
        envelope = s * s * m_syllableGain;
    }
    // A raised-cosine glottal pulse, differentiated as the lips radiate it.
    m_phase += m_f0 / kSampleRate;
    // One subtraction is enough: m_f0 stays below 235 Hz, so a step is a small part of a period.
    if (m_phase >= 1.0)
        m_phase -= 1.0;
    // The pulse fills the first 60% of the period, peaks at phase 0.3 and is zero for the rest.
    double pulse = m_phase < 0.6 ? 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * m_phase / 0.6)) : 0.0;
    double excitation = (pulse - m_lastPulse) * 8.0 + 0.05 * m_random.Gaussian();
    m_lastPulse = pulse;
    double voice = 0.0;
    for (int i = 0; i < 3; ++i)
        voice += m_formantGain[i] * m_formant[i].Process(excitation);
    return voice * envelope * m_spurtGain * m_speechPeak;
}

double OfficeScene::Typing()
{
    if (m_typing && m_t >= m_nextClick) {
        m_clickStart = m_t;
        m_clickGain = m_random.Uniform(0.5, 1.0);
        m_nextClick = m_t + Samples(m_random.Uniform(0.08, 0.25));
    }
    std::int64_t into = m_t - m_clickStart;
    // By 20 ms the decay has reached about e^-10, so the cut leaves hardly a step.
    if (into < 0 || into > Samples(0.02))
        return 0.0;
    // A key: a short burst of noise dying in about 2 ms.
    double decay = std::exp(-static_cast<double>(into) / (0.002 * kSampleRate));
    return m_clickHigh.Process(m_random.Gaussian()) * decay * m_clickGain * m_clickPeak;
}

void OfficeScene::Generate(float* pascals, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (m_t >= m_spurtEnd)
            NextSpurt();
        double hvac = m_hvacRms * m_hvacLow.Process(m_hvacNoise.Next());
        pascals[i] = static_cast<float>(hvac + Speech() + Typing());
        ++m_t;
    }
}
