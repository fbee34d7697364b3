#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace web {

// The recordings the jacket can play: files of every format libsndfile
// reads, known by their extensions, and the names a recording sent from
// the page may have in \Sources.
class RecordingFormats {
public:
    // Longest name of an uploaded recording, in bytes of UTF-8.
    static constexpr std::size_t kMaxNameBytes = 120;

    // Lower case, without the dot, sorted: "aiff", "au", ..., "wav".
    static const std::vector<std::string>& Extensions();
    // Case-blind, as on the device.
    static bool IsRecording(const std::filesystem::path& path);
    // A plain file name of a recording: no folder, no character the device
    // forbids in names, no leading dot or space, valid UTF-8, at most
    // kMaxNameBytes, and a recording's extension. False with the reason.
    static bool CheckName(std::string_view name, std::string& error);
};

}  // namespace web
