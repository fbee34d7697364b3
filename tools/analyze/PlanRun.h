#pragma once

#include "tools/analyze/AnalyzeOptions.h"

namespace cli {
class Diagnostics;
}

// tvk7-analyze --iso9612: reads the plan, measures each of its
// measurements, works the plan and prints it (or its JSON), and writes the
// HTML fiche of --html. Returns the exit code.
int RunIso9612(const AnalyzeOptions& o, const cli::Diagnostics& say);
