#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The device's file system is a folder of the host, the device root. Device
// paths ("\My Documents\JX7v1.cfg") map below it; nothing outside it is
// reachable.
class DeviceFileSystem {
public:
    // The program's own path on the device.
    static constexpr const char* kProgramPath = "\\Program Files\\TVK-7\\tvk7.exe";

    // Sets the device root, creating it when missing. False with a message
    // when it cannot be made.
    static bool SetRoot(const std::filesystem::path& root, std::string* error = nullptr);
    static std::filesystem::path Root();

    // The host path of a device path, or nothing (and the reason) when the
    // path is not a plain path below the root: "..", a drive letter, a host
    // path, a device or stream name.
    static std::optional<std::filesystem::path> ToHost(const std::string& devicePath, std::string* error = nullptr);
    // The device path of a host path below the root.
    static std::optional<std::string> ToDevice(const std::filesystem::path& hostPath);

    // The program's directory with its trailing backslash.
    static std::string ProgramDirectory();
};
