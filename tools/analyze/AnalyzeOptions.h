#pragma once

#include "app/files/PersistedSettings.h"

#include <optional>
#include <string>
#include <vector>

struct AnalyzeOptions {
    std::string input;
    float calibration = static_cast<float>(PersistedSettings::kDefaultCalibration);
    int channel = 0;
    float criterion = 85.0f;
    float threshold = 80.0f;
    int exchangeRate = 5;
    std::string csvPath;
    std::string tvkPath;
    std::string job = "Untitled Job";
    std::string area = "TVK-7 Measurement";
    bool json = false;
    bool help = false;

    // The options of a command line (without the program name), or nothing
    // with the reason in error.
    static std::optional<AnalyzeOptions> Parse(const std::vector<std::string>& args, std::string& error);
    static const char* Usage();
};
