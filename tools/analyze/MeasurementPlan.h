#pragma once

#include "analysis/Iso9612.h"

#include <optional>
#include <string>
#include <vector>

// An ISO 9612 measurement plan as a JSON file:
//   {"strategy": "task" | "job" | "day",
//    "tasks": [{"name": ..., "hours": ..., "hoursUncertainty": ...,
//               "measurements": [PATH or {"path": ..., "cal": ...}, ...]}]}
// A task may give "hoursEstimates" (two or more) in place of its hours and
// their uncertainty: their mean, and its standard uncertainty.
// A measurement is a recording (any file tvk7-analyze reads, calibrated
// with its "cal", else the default constant) or a measurement file; a
// relative path is taken from the plan's folder.
struct MeasurementPlan {
    struct Measurement {
        std::string path;
        std::optional<float> cal;
    };
    struct Task {
        std::string name;
        double hours = 0;
        double hoursUncertainty = 0;
        std::vector<Measurement> measurements;
    };

    CIso9612::Strategy strategy = CIso9612::Strategy::task;
    std::vector<Task> tasks;

    // Nothing, with one line of what is wrong, for a plan that cannot be read.
    static std::optional<MeasurementPlan> Read(const std::string& path, std::string& error);
    // The A-weighted Leq and the duration of one measurement.
    static std::optional<CIso9612::Sample> Measure(const Measurement& m, std::string& error);
    static const char* StrategyName(CIso9612::Strategy s);
};
