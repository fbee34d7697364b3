#pragma once

#include <cstddef>
#include <string>

class CFile;

// The meter's small files of its own (the dosimeters, the triggers, the
// sidecar beside a measurement): read whole up to a bound, and written whole
// or not at all. The text goes to PATH.new, which is then renamed over PATH,
// so that a reader (or a start after a crash) finds the old file or the new
// one, never a part.
namespace smallfile {

// All of an open file of `kind` ("triggers file"); false, with the reason,
// when it holds more than `most` bytes and so is no such file.
bool Read(CFile& file, std::size_t most, const char* kind, std::string& text, std::string& error);

// error: the reason alone, for the caller's own message.
bool Replace(const std::string& devicePath, const std::string& text, std::string& error);

}  // namespace smallfile
