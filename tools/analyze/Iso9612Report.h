#pragma once

#include "analysis/Iso9612.h"
#include "tools/analyze/MeasurementPlan.h"

#include <string>
#include <vector>

// A worked measurement plan: the plan, each task's measured samples and
// the result, as a readable summary, JSON, or an HTML fiche.
struct Iso9612Report {
    std::string planPath;
    MeasurementPlan plan;
    std::vector<std::vector<CIso9612::Sample>> samples;  // per task, in the plan's order
    CIso9612::Result result;

    std::string ToText() const;
    // {"strategy", "LEX8h", "u", "U", "verdict", "tasks": [...], "shortfalls": [...]}
    std::string ToJson() const;
    std::string ToHtml() const;
};
