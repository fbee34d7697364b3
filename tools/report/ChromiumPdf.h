#pragma once

#include <filesystem>
#include <string>

// An HTML file printed to PDF by Debian's Chromium, headless, on a profile
// of its own that is removed afterwards.
namespace report {

inline constexpr const char* kChromium = "chromium";

// Writes `pdf` from `html` (a caller's temporary file: on failure it may
// hold anything).
// False with the reason when Chromium is not on the PATH, fails, takes
// longer than `timeoutSeconds`, or leaves no PDF.
bool PrintToPdf(const std::filesystem::path& html, const std::filesystem::path& pdf, std::string& error,
                int timeoutSeconds = 120);

// The file: address of a host path, every byte but the unreserved ones and
// "/" percent-encoded.
std::string FileUrl(const std::filesystem::path& absolute);

}  // namespace report
