#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

struct sf_private_tag;

// An event's clip as it is heard: a mono 32-bit float WAV at the jacket's
// rate, a sample being counts / 32768, its comment the calibration note.
// Any failure is told, and the file is then removed, never left in part.
class ClipWriter {
public:
    static constexpr int kRate = 44100;

    // Null with the reason when the file cannot be made.
    static std::unique_ptr<ClipWriter> Create(const std::filesystem::path& path, double calibrationDb,
                                              std::string& error);
    ~ClipWriter();
    ClipWriter(const ClipWriter&) = delete;
    ClipWriter& operator=(const ClipWriter&) = delete;

    bool Write(const std::int16_t* counts, std::size_t count, std::string& error);
    // The file complete, or removed with the reason.
    bool Close(std::string& error);
    // Removes what was written (a clip given up).
    void Abandon();
    std::int64_t Frames() const { return m_frames; }

private:
    ClipWriter(sf_private_tag* file, std::filesystem::path path) : m_file(file), m_path(std::move(path)) {}
    bool Fail(const std::string& why, std::string& error);

    sf_private_tag* m_file;
    std::filesystem::path m_path;
    std::int64_t m_frames = 0;
    float m_floats[4410] = {};
};
