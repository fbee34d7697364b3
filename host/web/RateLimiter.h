#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace web {

// Requests per second per client address, as a bucket that refills at the
// rate and holds two seconds' worth, so that a person's burst of taps
// passes and a flood does not. Safe to call from any thread.
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    // rate <= 0: no limit.
    explicit RateLimiter(double perSecond) : m_rate(perSecond), m_burst(2 * perSecond) {}

    // True when the client may go on; each true takes `cost` requests.
    bool Allow(const std::string& client, Clock::time_point now = Clock::now(), double cost = 1);
    // Clients remembered now; never more than kMaxClients.
    std::size_t Clients() const;

    static constexpr std::size_t kMaxClients = 4096;

private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point last;
    };
    // Clients seen long ago have full buckets again and are forgotten.
    void Forget(Clock::time_point now);

    double m_rate;
    double m_burst;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Bucket> m_buckets;
};

}  // namespace web
