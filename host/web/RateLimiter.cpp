/*
 * Gives each client a token bucket, made full at its first request, refilled by the time since its
 * last one and charged when a request passes. One mutex guards the map for Allow and Clients;
 * Forget takes no lock and relies on Allow holding it.
 */
#include "host/web/RateLimiter.h"

#include <algorithm>
#include <vector>

namespace web {

bool RateLimiter::Allow(const std::string& client, Clock::time_point now, double cost)
{
    if (m_rate <= 0)
        return true;
    std::lock_guard lock(m_mutex);
    auto it = m_buckets.find(client);
    if (it == m_buckets.end()) {
        if (m_buckets.size() >= kMaxClients)
            Forget(now);
        it = m_buckets.emplace(client, Bucket{m_burst, now}).first;
    }
    Bucket& b = it->second;
    double elapsed = std::chrono::duration<double>(now - b.last).count();
    // At 5 per second the bucket holds 10; one with 4 tokens holds 7 after 0.6 s. A `now` older
    // than the last one adds nothing.
    b.tokens = std::min(m_burst, b.tokens + std::max(0.0, elapsed) * m_rate);
    b.last = std::max(b.last, now);
    if (b.tokens < cost)
        return false;
    b.tokens -= cost;
    return true;
}

std::size_t RateLimiter::Clients() const
{
    std::lock_guard lock(m_mutex);
    return m_buckets.size();
}

void RateLimiter::Forget(Clock::time_point now)
{
    auto full = std::chrono::duration<double>(m_burst / m_rate);
    std::erase_if(m_buckets, [&](const auto& entry) { return now - entry.second.last >= full; });
    // Every client is busy: the half with the fullest buckets, the least
    // busy, start afresh.
    if (m_buckets.size() >= kMaxClients) {
        std::vector<double> tokens;
        tokens.reserve(m_buckets.size());
        for (const auto& entry : m_buckets)
            tokens.push_back(entry.second.tokens);
        auto middle = tokens.begin() + std::ptrdiff_t(tokens.size() / 2);
        std::nth_element(tokens.begin(), middle, tokens.end());
        double cut = *middle;
        // With `>=` the middle bucket itself goes too, so places are freed even when all buckets
        // are equal.
        std::erase_if(m_buckets, [&](const auto& entry) { return entry.second.tokens >= cut; });
    }
}

}  // namespace web
