#pragma once

#include <filesystem>
#include <string>
#include <vector>

// What a meter that ended without cleaning up can leave on its device root:
// recordings the page was still sending (\Sources\.upload-XXXXXX.EXT) and
// the copies of a Save As not yet renamed into place (NAME.tvk.new, and
// its sidecar NAME.json.new and clips NAME-event007.wav.new). At
// start, with the root's lock held, no meter of this root can still be
// writing them; a folder below that is the root of another running meter
// is left alone, and so is everything when a root above is in use.
namespace crashleftovers {

bool IsUploadLeftover(const std::string& fileName);
bool IsSaveAsLeftover(const std::string& fileName);

// Removes the leftovers below root; the host paths of those removed.
std::vector<std::filesystem::path> Remove(const std::filesystem::path& root);

}  // namespace crashleftovers
