#pragma once

#include "host/web/MeasurementHistory.h"

#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace web {

// Which state of a file a result was made from: its size, time and inode
// as text, "none" when there is no such file.
std::string FileVersion(const std::filesystem::path& file);

// What reading a measurement file gave: its history, or an answer worked
// out from it (a JSON or CSV body), or why there is none.
struct MeasurementResult {
    int status = 200;
    std::string error;  // for a status other than 200
    std::shared_ptr<const MeasurementHistory> history;
    std::string body;
};

// The results of the newest reads, by key, each with the version of the
// file it was made from; the least recently used go first once there are
// more than `maxEntries` or they hold more than `maxBytes` (the newest is
// always kept).
class MeasurementCache {
public:
    MeasurementCache(std::size_t maxEntries, std::size_t maxBytes) : m_maxEntries(maxEntries), m_maxBytes(maxBytes) {}

    struct Hit {
        std::string version;
        std::shared_ptr<const MeasurementResult> result;
    };
    std::optional<Hit> Find(const std::string& key);
    void Put(const std::string& key, std::string version, std::shared_ptr<const MeasurementResult> result);
    std::size_t Entries() const;

private:
    struct Entry {
        std::string key;
        Hit hit;
        std::size_t bytes = 0;
    };
    const std::size_t m_maxEntries, m_maxBytes;
    mutable std::mutex m_mutex;
    std::list<Entry> m_entries;  // most recently used first
    std::size_t m_bytes = 0;
};

}  // namespace web
