#pragma once

#include "analysis/DosimeterRule.h"
#include "storage/PersistedSettings.h"

#include <optional>
#include <string>
#include <vector>

struct AnalyzeOptions {
    // Where the calibration constant comes from.
    // clip: the calibration note of an event's clip, when no option gives one.
    enum class CalSource { standard, option, calibrator, settings, clip };

    std::string input;  // "-" for standard input; the first of several
    // Every input named: several, or one folder, make a batch.
    std::vector<std::string> inputs;
    int jobs = 0;  // --jobs: the files a batch analyses at once; 0, one a core
    // The arguments a batch gives each file's own run: all but the inputs,
    // --jobs, --csv and --tvk, each as it was written.
    std::vector<std::string> passOn;
    float calibration = static_cast<float>(PersistedSettings::kDefaultCalibration);
    CalSource calSource = CalSource::standard;
    std::string calibratorPath;  // --cal-from
    float calibratorDb = 94.0f;
    std::string settingsPath;  // --settings
    std::string checkPath;     // --check-against: a calibrator recording checked, not analysed
    float checkDb = 94.0f;
    int channel = 0;
    std::string micPath;  // --mic: a measurement microphone's correction file
    float criterion = 85.0f;
    float threshold = 80.0f;
    int exchangeRate = 5;
    // --dosimeter, up to four; none gives the run's own rule alone.
    std::vector<DosimeterRule> dosimeters;
    std::string planPath;  // --iso9612
    std::string htmlPath;  // --html, the plan's fiche
    std::string csvPath;   // "-" for standard output
    std::string tvkPath;
    std::string job = "Untitled Job";
    std::string area = "TVK-7 Measurement";
    bool json = false;
    std::string jsonDir;  // --json=DIR: in a batch, each summary's JSON into DIR/NAME.json
    bool help = false;
    bool version = false;

    // The options of a command line (without the program name), or nothing
    // with the reason in error. Only the command line is looked at: whether
    // the files exist is for the program to find out.
    static std::optional<AnalyzeOptions> Parse(const std::vector<std::string>& args, std::string& error);
    static const char* Usage();
};
