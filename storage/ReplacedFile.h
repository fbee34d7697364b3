#pragma once

#include <string>

// A small file of the device written whole or not at all: the text goes to
// PATH.new, which is then renamed over PATH, so that a reader (or a start
// after a crash) finds the old file or the new one, never a part.
namespace replacedfile {

// error: the reason alone, for the caller's own message.
bool Write(const std::string& devicePath, const std::string& text, std::string& error);

}  // namespace replacedfile
