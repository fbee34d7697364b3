/*
 * Keeps a list of random secrets, each tied to one path, format and expiry; Issue adds to it and
 * Valid searches it under the same lock. Checking does not use a ticket up.
 */
#include "host/web/DownloadTickets.h"

#include "host/web/AccessToken.h"

namespace web {

std::optional<std::string> DownloadTickets::Issue(const std::string& path, const std::string& format,
                                                  std::string& error, Clock::time_point now)
{
    std::optional<std::string> secret = AccessToken::Generate(error);
    if (!secret)
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    // Expired tickets go first, so a live one, the oldest, is dropped only when 256 are still
    // good.
    std::erase_if(m_tickets, [&](const Ticket& t) { return t.expires <= now; });
    if (m_tickets.size() >= kMaxTickets)
        m_tickets.erase(m_tickets.begin());
    m_tickets.push_back({*secret, path, format, now + m_lifetime});
    return secret;
}

bool DownloadTickets::Valid(const std::string& ticket, const std::string& path, const std::string& format,
                            Clock::time_point now) const
{
    std::lock_guard lock(m_mutex);
    bool valid = false;
    for (const Ticket& t : m_tickets) {
        // Every ticket is compared in full, whichever matches.
        bool same = AccessToken::Equal(ticket, t.secret);
        // The expiry instant itself is too late, matching the purge in Issue.
        valid = valid || (same && t.path == path && t.format == format && now < t.expires);
    }
    return valid;
}

}  // namespace web
