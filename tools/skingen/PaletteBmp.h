#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class Surface;

// An 8-bit palette BMP of a picture, as the program's resources hold them.
// A picture of more than 256 colours keeps its 256 most used ones (ties by
// colour value) and maps every other pixel to the nearest of them, so the
// same picture always gives the same bytes.
class PaletteBmp {
public:
    static std::vector<std::uint8_t> Encode(const Surface& picture);
    // Writes beside path and renames, so a failed write leaves no torn file.
    static bool Write(const Surface& picture, const std::filesystem::path& path, std::string* error);
};
