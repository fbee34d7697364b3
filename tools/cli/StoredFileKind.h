#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace cli {

// What a file of the meter is, from its first bytes: a settings file
// starts with its version number (a small 32-bit integer), a measurement
// file with one of the four item tags.
enum class StoredFileKind { empty, measurement, settings, unknown };

StoredFileKind KindOfStoredFile(const std::uint8_t* head, std::size_t length);
// From the file's first four bytes; unknown when it cannot be read.
StoredFileKind KindOfStoredFile(const std::filesystem::path& path);

}  // namespace cli
