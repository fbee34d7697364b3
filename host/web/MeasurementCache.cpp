/*
 * Keeps results in a list ordered by last use, with a running total of their bytes, all under one
 * mutex. Find does not compare versions: it returns the stored one, and the caller has to hold it
 * against FileVersion to know whether the result is still current.
 */
#include "host/web/MeasurementCache.h"

#include <sys/stat.h>

namespace web {

std::string FileVersion(const std::filesystem::path& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return "none";
    return std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
        std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_ino);
}

std::optional<MeasurementCache::Hit> MeasurementCache::Find(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->key == key) {
            // splice relinks the entry without copying it. The Hit returned shares ownership, so
            // the result outlives a later eviction.
            m_entries.splice(m_entries.begin(), m_entries, it);
            return m_entries.front().hit;
        }
    }
    return std::nullopt;
}

void MeasurementCache::Put(const std::string& key, std::string version, std::shared_ptr<const MeasurementResult> result)
{
    // Measured before result is moved into the entry; result must not be null.
    std::size_t bytes = sizeof(MeasurementResult) + key.size() + result->body.size() + result->error.size() +
        (result->history ? result->history->Bytes() : 0);
    std::lock_guard lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->key == key) {
            // The replaced entry's bytes leave the total first, or it would be counted twice.
            m_bytes -= it->bytes;
            m_entries.erase(it);
            break;
        }
    }
    m_entries.push_front(Entry{key, Hit{std::move(version), std::move(result)}, bytes});
    m_bytes += bytes;
    while (m_entries.size() > 1 && (m_entries.size() > m_maxEntries || m_bytes > m_maxBytes)) {
        m_bytes -= m_entries.back().bytes;
        m_entries.pop_back();
    }
}

std::size_t MeasurementCache::Entries() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

}  // namespace web
