#pragma once

// What the batch tools exit with, the same for every one of them.
namespace cli {

inline constexpr int kSuccess = 0;
// A file that cannot be read or written, or data that is damaged or not of
// the expected kind.
inline constexpr int kFileOrDataError = 1;
// A command line that asks for something wrong, including an output that
// would replace one of the inputs.
inline constexpr int kUsageError = 2;

}  // namespace cli
