#pragma once

#include "jacket/Random.h"

#include <cstdint>

// What sits between the sound and the codec on one input: a sensitivity in
// counts per pascal at 0 dB codec gain and a self-noise.
//
// The reference sensitivity makes the meter read true levels with its
// default calibration constant of 42.8 dB: a mean square of 1 count² reads
// 42.8 dB, so p Pa RMS must give p / 20 µPa · 10^(-42.8/20) counts RMS,
// 362.2 counts per pascal. A 94 dB calibrator (1.002 Pa) then gives 363.1
// counts RMS, a mean square of 10^((94 - 42.8)/10) counts².
class Transducer {
public:
    static constexpr double kReferenceSensitivity = 362.21798;  // counts/Pa = 10^(-42.8/20) / 20e-6

    struct Model {
        const char* name;
        double trimDb;       // sensitivity relative to the reference
        double selfNoiseDb;  // equivalent unweighted level of the self-noise, dB SPL; below 0: none
        bool connected;      // false: an open input that hears nothing
    };
    // The inputs of the jacket. Each reads within 0.5 dB of the truth with
    // the default constant; calibration takes out the rest.
    static constexpr Model kMicrophone{"JX7M microphone socket", 0.0, 16.0, true};
    static constexpr Model kPreamp4R{"JX 4R preamplifier socket", -0.3, 19.0, true};
    static constexpr Model kLineRca{"RCA line input, channel 1", +0.4, 12.0, true};
    static constexpr Model kOpen{"open input", 0.0, 10.0, false};

    Transducer(const Model& model, std::uint64_t seed);

    const Model& model() const { return *m_model; }
    double Sensitivity() const { return m_sensitivity; }
    // Input-referred counts at 0 dB gain for a pressure, self-noise included.
    double Counts(double pascals)
    {
        double v = m_model->connected ? pascals * m_sensitivity : 0.0;
        if (m_noiseCounts > 0.0)
            v += m_noiseCounts * m_noise.Gaussian();
        return v;
    }

private:
    const Model* m_model;
    double m_sensitivity;
    double m_noiseCounts;  // RMS, counts at 0 dB gain
    Random m_noise;
};
