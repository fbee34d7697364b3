#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace web {

// One recording sent from the page into \Sources. Its bytes go to a hidden
// file of that folder as they arrive; only a whole recording the jacket can
// play is given its name, at once and never over another file, so that no
// half-written or unplayable file ever shows in the list. Whatever is not
// committed is removed.
class RecordingUpload {
public:
    enum class Failure { None, Exists, Unplayable, Storage };

    // Starts the upload of `name` (checked already) into the host folder,
    // whose files may hold `quota` bytes in all; null with the reason when
    // the folder cannot take it. A write past the quota fails as storage.
    static std::unique_ptr<RecordingUpload> Begin(const std::filesystem::path& folder, const std::string& name,
                                                  std::uint64_t quota, std::string& error, Failure& failure);
    ~RecordingUpload();
    RecordingUpload(const RecordingUpload&) = delete;
    RecordingUpload& operator=(const RecordingUpload&) = delete;

    bool Write(const char* data, std::size_t size, std::string& error);
    // Checks that the jacket can play the whole file, then names it. False
    // with the reason, and the file is gone.
    bool Commit(std::string& error, Failure& failure);

    std::uint64_t Size() const { return m_size; }
    const std::filesystem::path& Target() const { return m_target; }

    // Whether a file of that name, in any case, is in the folder already.
    static bool Taken(const std::filesystem::path& folder, const std::string& name);

private:
    RecordingUpload() = default;
    void Discard();

    int m_fd = -1;
    std::filesystem::path m_temp, m_target, m_folder;
    std::string m_name;
    std::uint64_t m_size = 0;
    std::uint64_t m_room = 0;  // what the quota leaves for this recording
    std::uint64_t m_quota = 0;
    bool m_committed = false;
};

}  // namespace web
