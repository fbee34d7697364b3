#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class Surface;

// PNG output of the screen or of a bitmap (8-bit RGB), and PNG input for
// comparing with stored images. Failures return false / null and describe
// themselves in *error when given.
class PngFile {
public:
    static bool Encode(const Surface& surface, std::vector<std::uint8_t>& out, std::string* error);
    // The same picture encoded for speed (larger files): the live frames of
    // the web display, encoded several times a second.
    static bool EncodeFast(const Surface& surface, std::vector<std::uint8_t>& out, std::string* error);
    // Writes to a temporary file beside path and renames it, so a failed
    // write never leaves a truncated image.
    static bool Write(const Surface& surface, const std::filesystem::path& path, std::string* error);
    // Reads any PNG libpng reads; alpha is dropped.
    static std::shared_ptr<Surface> Read(const std::filesystem::path& path, std::string* error);
};
