#pragma once

#include "tools/analyze/AnalyzeOptions.h"

#include <string>

// The settings a recording was analysed with, as the summary, its JSON and
// the first line of the CSV echo them.
struct RunSettings {
    std::string input;  // as messages name it
    float calibration = static_cast<float>(PersistedSettings::kDefaultCalibration);
    AnalyzeOptions::CalSource calSource = AnalyzeOptions::CalSource::standard;
    std::string calFile;         // the calibrator recording or the settings file
    float calibratorDb = 94.0f;  // the calibrator's level
    int settingsInput = 0;       // the input selected in the settings file
    int channel = 0;
    int channels = 1;
    int sampleRate = 44100;  // the recording's own
    bool resampled = false;
    int exchangeRate = 5;
    float criterion = 85.0f, threshold = 80.0f;

    // "42.8 dB (default)", "17.0 dB (from the calibrator recording ...)".
    std::string CalibrationText() const;
    // "48000 Hz, resampled to 44100 Hz (soxr, very high quality); channel 1 of 2".
    std::string InputText() const;
    // The CSV's first line: "# tvk7-analyze ...: input ..., cal ..." with
    // its line end.
    std::string CommentLine() const;
    // The calibration source as JSON names it: "default", "option",
    // "calibrator", "settings".
    const char* CalSourceName() const;

    // The shortest decimal that reads back as v: 42.8, not 42.7999992.
    static std::string Shortest(float v);
};
