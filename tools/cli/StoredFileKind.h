#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace cli {

// What a file of the meter is, from its first eight bytes: a settings file
// starts with its version number (1 to 4, a 32-bit integer) and its first
// metric code (1 to 39), a measurement file with one of the four item tags.
enum class StoredFileKind { empty, measurement, settings, unknown };

inline constexpr std::size_t kStoredFileHead = 8;
inline constexpr std::uint8_t kLastMetricCode = 39;

StoredFileKind KindOfStoredFile(const std::uint8_t* head, std::size_t length);
// From the file's first bytes; unknown when it cannot be read.
StoredFileKind KindOfStoredFile(const std::filesystem::path& path);

}  // namespace cli
