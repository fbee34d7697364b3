#pragma once

#include "analysis/Dosimeter.h"
#include "analysis/IntervalMaxima.h"
#include "formats/SurveyFigures.h"
#include "tools/analyze/RunSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class AnalysisRun;

// What tvk7-analyze reports for a whole recording: the settings used, run
// values from the last record, extremes over the intervals, Ln from the
// histogram, and how many intervals were overloaded or underloaded.
struct Summary {
    RunSettings settings;
    double durationS = 0;
    int intervals = 0;
    int overIntervals = 0, underIntervals = 0;
    std::int64_t nonFiniteSamples = 0;
    // A recording cut short: the frames its header declares and those it held.
    bool truncated = false;
    std::int64_t framesDeclared = 0, framesRead = 0;
    float LAeq = 0, LCeq = 0, LZeq = 0;
    float LAFmax = 0, LAFmin = 0, LASmax = 0;
    float LApk = 0, LCpk = 0, LZpk = 0;
    // Lavg: the run's dose-weighted average level (exchange rate and
    // threshold applied); TWA: Lavg normalised to 8 hours.
    float dose = 0, projectedDose = 0, Lavg = 0, TWA = 0, exposurePa2h = 0;
    float L10 = 0, L50 = 0, L90 = 0;
    float bandEq[9] = {};
    IntervalMaxima lastInterval;  // the extremes within the last interval
    std::vector<CDosimeter> dosimeters;
    // With --exclude or --period: the figures from the kept intervals and
    // the periodic table, as tvkdump gives them for the measurement file.
    std::optional<SurveyFigures> survey;
    bool showsKeptFigures = false;  // --exclude given

    static Summary Of(const AnalysisRun& run, const RunSettings& settings, std::int64_t nonFiniteSamples = 0);
    std::string ToText() const;
    std::string ToJson() const;
};
