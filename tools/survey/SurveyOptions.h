#pragma once

#include "analysis/ExcludedSpans.h"

#include <optional>
#include <string>
#include <vector>

// The command line's --exclude FROM-TO and --period LEN, read the same way
// by every batch tool; the error names the option and its value.
namespace survey {

// The reason a span given on the command line is kept with.
inline constexpr const char* kCommandLineReason = "command line";

bool AddExcludeOption(const std::string& text, std::vector<ExcludedSpan>& spans, std::string& error);
std::optional<double> PeriodOption(const std::string& text, std::string& error);

}  // namespace survey
