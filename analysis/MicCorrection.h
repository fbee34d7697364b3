#pragma once

#include "analysis/MicResponse.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The inverse of a measurement microphone's response, applied to 44.1 kHz
// samples before the analysis: a minimum-phase FIR fitted at start-up to
// the file's deviation negated (its ends extended flat), as short as
// follows it within 0.05 dB at every third-octave frequency from 20 Hz to
// 16 kHz, times a flat gain (the sensitivity's correction). Streams: each
// call goes on from the samples of the one before.
class MicCorrection {
public:
    static constexpr int kRate = 44100;
    static constexpr double kTolerance = 0.05;  // dB, the fit's aim
    static constexpr std::size_t kMostTaps = 8192;

    // gainDb: added to every frequency, for the microphone's sensitivity.
    MicCorrection(const MicResponse& response, double gainDb);

    // Filters in place; samples of any scale.
    void Process(float* samples, std::size_t count);
    // Filters the meter's 16-bit counts in place, rounded and held within
    // full scale.
    void ProcessCounts(std::int16_t* samples, std::size_t count);

    // The filter's own response at a frequency, dB, the gain included.
    double ResponseDb(double frequency) const;
    // What it should be there: the gain less the deviation.
    double TargetDb(double frequency) const;
    // The largest difference between the two over the third-octave
    // frequencies 20 Hz to 16 kHz, dB.
    double WorstDeviationDb() const { return m_worst; }
    std::size_t Taps() const { return m_taps.size(); }

    // The third-octave frequencies 20 Hz to 16 kHz: 1000 · 10^(k/10), k = -17..12.
    static std::vector<double> ThirdOctaves();

private:
    MicResponse m_response;
    double m_gainDb;
    std::vector<float> m_taps;      // h[0] first
    std::vector<float> m_reversed;  // h[L-1] first, for the running dot product
    std::vector<float> m_line;      // the last L-1 inputs, then the new ones
    std::vector<float> m_floats;
    double m_worst = 0.0;
};
