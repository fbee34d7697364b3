#pragma once

namespace cli {

// The version every batch tool prints for --version.
inline constexpr const char* kVersion = TVK_VERSION;

}  // namespace cli
