#pragma once

#include "tools/analyze/RunSettings.h"

#include <optional>
#include <string>

// A check of a calibrator recording against the constant in use: what it
// reads (its steady part, as CalibratorReading finds it) and the difference
// from the calibrator's level. The constant is left as it is.
struct CalibratorCheckReport {
    std::string file;
    float calibratorDb = 94.0f;
    float reading = 0;     // dB, with the constant of `settings`
    float difference = 0;  // reading less calibratorDb
    float spread = 0;
    int steadyIntervals = 0;
    RunSettings settings;

    // Nothing, with the reason, for a level no calibrator gives, a recording
    // without a steady tone, or a steady part that spreads more than 0.1 dB.
    static std::optional<CalibratorCheckReport> Make(const std::string& file, float calibratorDb,
                                                     const RunSettings& settings, std::string& error);

    std::string ToText() const;
    std::string ToJson() const;
};
