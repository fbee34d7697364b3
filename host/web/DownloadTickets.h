#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace web {

// Short-lived links for downloads. A page carries the access token as a
// header, which a browser's own download cannot send; the page asks for a
// ticket for one file in one format, and the download link names the
// ticket instead of the token. A ticket is good for that file and format
// alone, for `lifetime`. Safe to call from any thread.
class DownloadTickets {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kMaxTickets = 256;

    explicit DownloadTickets(Clock::duration lifetime = std::chrono::seconds(60)) : m_lifetime(lifetime) {}

    // A new ticket; nothing (with the reason) when no random bytes came.
    std::optional<std::string> Issue(const std::string& path, const std::string& format, std::string& error,
                                     Clock::time_point now = Clock::now());
    bool Valid(const std::string& ticket, const std::string& path, const std::string& format,
               Clock::time_point now = Clock::now()) const;

private:
    struct Ticket {
        std::string secret, path, format;
        Clock::time_point expires;
    };
    const Clock::duration m_lifetime;
    mutable std::mutex m_mutex;
    std::vector<Ticket> m_tickets;  // oldest first
};

}  // namespace web
