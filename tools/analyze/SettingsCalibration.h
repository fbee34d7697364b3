#pragma once

#include <optional>
#include <string>

// The calibration constant a meter would use, from its settings.dat: the
// constant of the selected input, read as the meter reads the file.
struct SettingsCalibration {
    float calibration = 0;  // dB
    int input = 0;          // the selected input, 0..7
    std::string warning;    // damage after the constant, which is still sound

    // Nothing, with a one-line reason, when the file cannot be read, is no
    // settings file, or does not hold a usable constant for its input.
    static std::optional<SettingsCalibration> Read(const std::string& argument, std::string& error);
};
