/*
 * Remembers when each page last polled and derives both counts from that, so a silent page drops
 * out of them with no timer. Stale entries stay in the map until Seen needs room for a new one.
 * Every access holds the mutex, and Forget relies on its caller for that. Seen does not check ids;
 * ValidId is there for the caller.
 */
#include "host/web/ViewerRoster.h"

#include <algorithm>

namespace web {

bool ViewerRoster::ValidId(std::string_view id)
{
    if (id.empty() || id.size() > kMaxIdBytes)
        return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

void ViewerRoster::Forget(Clock::time_point now)
{
    std::erase_if(m_seen, [&](const auto& entry) { return now - entry.second.last >= m_patience; });
}

void ViewerRoster::Seen(const std::string& id, Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    auto it = m_seen.find(id);
    if (it != m_seen.end()) {
        // Threads may arrive with their times out of order; the later one stands, and the told
        // mark is kept.
        it->second.last = std::max(it->second.last, now);
        return;
    }
    if (m_seen.size() >= kMaxViewers) {
        Forget(now);
        // If no page was stale, the one that polled longest ago makes room.
        if (m_seen.size() >= kMaxViewers)
            m_seen.erase(std::min_element(m_seen.begin(), m_seen.end(),
                                          [](const auto& a, const auto& b) { return a.second.last < b.second.last; }));
    }
    m_seen.emplace(id, Page{now});
}

std::size_t ViewerRoster::Count(Clock::time_point now) const
{
    std::lock_guard lock(m_mutex);
    return std::size_t(std::count_if(m_seen.begin(), m_seen.end(),
                                     [&](const auto& entry) { return now - entry.second.last < m_patience; }));
}

void ViewerRoster::Left(const std::string& id)
{
    std::lock_guard lock(m_mutex);
    m_seen.erase(id);
}

void ViewerRoster::Told(const std::string& id)
{
    std::lock_guard lock(m_mutex);
    // An unknown id is ignored, so no page is added without a poll.
    if (auto it = m_seen.find(id); it != m_seen.end())
        it->second.told = true;
}

std::size_t ViewerRoster::Untold(Clock::time_point now) const
{
    std::lock_guard lock(m_mutex);
    return std::size_t(std::count_if(m_seen.begin(), m_seen.end(), [&](const auto& entry) {
        return !entry.second.told && now - entry.second.last < m_patience;
    }));
}

}  // namespace web
