#pragma once

#include "storage/PersistedSettings.h"

#include <cstdint>
#include <string>

class CArchive;

// "settings.dat" in the program directory: versions 1 to 4 are read,
// version 4 is written.
namespace settingsfile {

inline constexpr const char* kFileName = "settings.dat";
inline constexpr std::int32_t kVersion = 4;

struct ReadReport {
    std::int32_t version = 0;
    bool complete = false;     // every field of the version was there
    std::uint64_t offset = 0;  // where reading stopped when not complete
    std::string error;
    int constantsRead = 0;         // calibration constants the stream held, inputs 0 up
    int constantsFileRefused = 0;  // constants of the constants file that were not taken
};

// Reads one settings stream. A version other than 1 to 4 is no settings; a
// field outside its range (a metric code 1 to 39, the large box's choice 0
// to 5, the band mode 0 or 1, a percentage 0 to 99, the input 0 to 7) is
// damage, told with its offset. Fields the stream does not reach, and a
// field out of range with those after it, keep the defaults.
ReadReport Read(CArchive& ar, PersistedSettings& s, const std::string& programDirectory);
void Write(CArchive& ar, const PersistedSettings& s);

enum class LoadResult { loaded, damaged, defaults };
// Loads the file of the program directory; without one, applies the
// defaults, which read the calibration constants file. A damaged file (one
// that ends early, or holds a calibration constant that is not a usable
// number) keeps what it held and fills the rest as a first start would:
// the defaults, and the calibration constants file for the constants the
// file could not give.
LoadResult Load(PersistedSettings& s, const std::string& programDirectory, ReadReport* report = nullptr);
// What the user is told, once, at a start that found the file damaged.
std::string DamageMessage(const std::string& programDirectory, const ReadReport& report);
// Writes a temporary file and renames it over the old one, so that a
// failed write leaves the previous file whole. False with the reason in
// error.
bool Save(const PersistedSettings& s, const std::string& programDirectory, std::string& error);

}  // namespace settingsfile
