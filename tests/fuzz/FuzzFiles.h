#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// A scratch device root of this process for harnesses whose readers take
// files: made at first use in /dev/shm (or the temporary folder), removed at
// exit.
// Each process has its own, so replays may run side by side.
class FuzzFiles {
public:
    static FuzzFiles& Get();

    const std::filesystem::path& Root() const { return m_root; }
    // Replaces the file at a device path ("\My Documents\JX7v1.cfg") with
    // the bytes, making its folders.
    void Put(const std::string& devicePath, const std::uint8_t* data, std::size_t size);
    // The same for a host file below the root, for readers that take one.
    std::filesystem::path PutHost(const std::string& name, const std::uint8_t* data, std::size_t size);

private:
    FuzzFiles();
    ~FuzzFiles();

    std::filesystem::path m_root;
};
