#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace web {

// The pages that watch the meter now, each known by the id it sends with
// its frame polls, so that every viewer can be told how many there are. A
// page counts until it has not asked for a while. Safe from any thread.
class ViewerRoster {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kMaxViewers = 1024;
    static constexpr std::size_t kMaxIdBytes = 64;

    // A page is gone once it has not polled for `patience`.
    explicit ViewerRoster(Clock::duration patience) : m_patience(patience) {}

    // Letters, digits, "-" and "_", 1 to kMaxIdBytes of them.
    static bool ValidId(std::string_view id);
    // Notes a poll of the page; a roster that is full forgets its oldest page.
    void Seen(const std::string& id, Clock::time_point now = Clock::now());
    std::size_t Count(Clock::time_point now = Clock::now()) const;
    // The page was closed.
    void Left(const std::string& id);

    // The page has heard that the program ended.
    void Told(const std::string& id);
    // Pages still watching that have not heard it yet.
    std::size_t Untold(Clock::time_point now = Clock::now()) const;

private:
    struct Page {
        Clock::time_point last;
        bool told = false;
    };
    void Forget(Clock::time_point now);

    const Clock::duration m_patience;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Page> m_seen;
};

}  // namespace web
