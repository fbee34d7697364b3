/*
 * Turns option text into values through the analysis classes' own parsers, putting the option's
 * name before their reason for a refusal.
 */
#include "tools/survey/SurveyOptions.h"

#include "analysis/PeriodicLeq.h"

namespace survey {

bool AddExcludeOption(const std::string& text, std::vector<ExcludedSpan>& spans, std::string& error)
{
    ExcludedSpan span;
    std::string why;
    if (!ExcludedSpans::ParseRange(text, span, why)) {
        error = "--exclude: " + why;
        return false;
    }
    span.reason = kCommandLineReason;
    // Reached only after a successful parse, so a refused range leaves spans as it was.
    spans.push_back(span);
    return true;
}

std::optional<double> PeriodOption(const std::string& text, std::string& error)
{
    std::string why;
    std::optional<double> seconds = CPeriodicLeq::ParseLength(text, why);
    if (!seconds)
        error = "--period: " + why;
    return seconds;
}

}  // namespace survey
