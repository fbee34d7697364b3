#pragma once

#include "tools/analyze/AnalyzeOptions.h"
#include "tools/cli/Diagnostics.h"

// Several recordings, or a folder of them, each analysed by a run of the
// program of its own, as many at once as --jobs says: every file's outputs
// are those of the program run on that file alone, and one that fails
// leaves the others be. Summaries and messages come in the inputs' order.
namespace batch {

// Whether the command line names a batch: more than one input, or a folder.
bool IsBatch(const AnalyzeOptions& options);

// The exit code: the worst of the files' own.
int Run(const AnalyzeOptions& options, const cli::Diagnostics& say);

}  // namespace batch
