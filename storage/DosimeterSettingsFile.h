#pragma once

#include "analysis/DosimeterRule.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// "dosimeters.txt" beside settings.dat: the rules of dosimeters 2 to 4
// (dosimeter 1 is the Dose screen's own), one spec a line after a first
// line that names the file. A file of its own, so that settings.dat keeps
// its layout.
namespace dosimeterfile {

inline constexpr const char* kFileName = "dosimeters.txt";
inline constexpr const char* kFirstLine = "tvk7 dosimeters 1";
// Dosimeters the file holds: 2, 3 and 4.
inline constexpr std::size_t kChosen = 3;

// OSHA PEL, NIOSH and ISO/EU.
std::vector<DosimeterRule> Defaults();
std::string Text(const std::vector<DosimeterRule>& rules);
// Exactly kChosen rules, or nothing with the line and what is wrong.
std::optional<std::vector<DosimeterRule>> Parse(const std::string& text, std::string& error);

// The file of the program directory. Without one, the defaults and true;
// a damaged one gives the defaults and false with the reason.
bool Load(const std::string& programDirectory, std::vector<DosimeterRule>& out, std::string& error);
// A host file named on a command line; nothing with the reason.
std::optional<std::vector<DosimeterRule>> ReadHost(const std::filesystem::path& path, std::string& error);
// Writes a temporary file and renames it over the old one.
bool Save(const std::vector<DosimeterRule>& rules, const std::string& programDirectory, std::string& error);

}  // namespace dosimeterfile
