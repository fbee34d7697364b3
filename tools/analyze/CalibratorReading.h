#pragma once

#include <optional>
#include <string>

// A recording of an acoustic calibrator, read as the meter's calibration
// does: the calibration constant is the calibrator's level less the
// A-weighted Leq of the recording's steady part at constant 0. The steady
// part is the longest run of intervals within kSteadyDb of the median of
// the interval levels, the first kStartupIntervals (the weighting filters
// settling, the calibrator starting) left out.
struct CalibratorReading {
    static constexpr int kStartupIntervals = 5;
    static constexpr int kMinSteadyIntervals = 10;
    static constexpr float kSteadyDb = 0.5f;

    float calibration = 0;  // dB
    float steadyLeq = 0;    // dB at constant 0
    int firstSteady = 0;    // interval index, from 0
    int steadyIntervals = 0;
    float spread = 0;  // dB, the highest interval level of the steady part less the lowest

    // Nothing, with a one-line reason, when the file cannot be read or
    // holds no steady tone of at least kMinSteadyIntervals intervals that
    // neither overloads nor underloads.
    static std::optional<CalibratorReading> Measure(const std::string& argument, float calibratorDb, int channel,
                                                    std::string& error);
};
