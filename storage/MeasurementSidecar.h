#pragma once

#include <optional>
#include <string>

// The file that goes beside a measurement file with what the file's own
// format has no room for (the calibrator checks made around its tests): the
// same name with ".json" for ".tvk". It follows the measurement file
// wherever that goes; the measurement file itself is left as it is.
namespace measurementsidecar {

std::string PathFor(const std::string& measurementPath);

// The sidecar's text; nothing, and error left alone, when there is none.
std::optional<std::string> Read(const std::string& measurementPath, std::string& error);

// Writes the text through a temporary file renamed over the sidecar, so
// that a sidecar is either the old one or the new one, whole.
bool Write(const std::string& measurementPath, const std::string& text, std::string& error);

// Copies the sidecar of `from` (if any) beside `to`; a sidecar that `to`
// had and `from` has not is removed.
bool CopyBeside(const std::string& from, const std::string& to, std::string& error);
// Moves it along with a measurement file that was renamed.
bool MoveBeside(const std::string& from, const std::string& to, std::string& error);
// Removes it; none is nothing to do.
bool Remove(const std::string& measurementPath, std::string& error);

}  // namespace measurementsidecar
