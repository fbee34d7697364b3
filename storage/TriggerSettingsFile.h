#pragma once

#include "analysis/EventTrigger.h"

#include <optional>
#include <string>

// "triggers.txt" beside settings.dat: what makes an event and how much of
// its sound the clip keeps. A first line that names the file, then one
// setting a line:
//   level on|off A|C|Z F|S|I L T
//   peak on|off P
//   marker on|off
//   pre SECONDS
//   post SECONDS
// A setting left out keeps its default.
namespace triggerfile {

inline constexpr const char* kFileName = "triggers.txt";
inline constexpr const char* kFirstLine = "tvk7 triggers 1";

std::string Text(const EventTriggers& triggers);
// The triggers, or nothing with the line and what is wrong.
std::optional<EventTriggers> Parse(const std::string& text, std::string& error);

// The file of the program directory. Without one, the defaults and true;
// a damaged one gives the defaults and false with the reason, and stays
// as it is for the user to see.
bool Load(const std::string& programDirectory, EventTriggers& out, std::string& error);
// Writes a temporary file and renames it over the old one; triggers out of
// their bounds are refused with the reason.
bool Save(const EventTriggers& triggers, const std::string& programDirectory, std::string& error);

}  // namespace triggerfile
