/*
 * Keeps the open connections in a list ordered by deadline and shuts down those that are overdue
 * for a request or exceed the total. Opened adds at the back and Idle moves an entry there, while
 * m_byKey leads from the library's key to the entry. A cut only shuts the socket down: the entry
 * stays, marked and no longer counted, until Closed removes it. m_mutex guards all of this, and
 * the private helpers expect it to be held.
 */
#include "host/web/ConnectionRoster.h"

#include <sys/ioctl.h>
#include <sys/socket.h>

namespace web {

ConnectionRoster::Sockets ConnectionRoster::System()
{
    // Shutdown, not close: the descriptor stays the library's to close, so its number cannot be
    // reused meanwhile.
    return {[](int fd) { ::shutdown(fd, SHUT_RDWR); },
            [](int fd) {
                int waiting = 0;
                // Unread bytes mean a request is arriving; a failed call counts as none.
                return ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0;
            }};
}

ConnectionRoster::ConnectionRoster(Limits limits, Sockets sockets) : m_limits(limits), m_sockets(std::move(sockets)) {}

ConnectionRoster::~ConnectionRoster() { Stop(); }

void ConnectionRoster::Start(Clock::duration period)
{
    m_thread = std::thread([this, period] {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            m_wake.wait_for(lock, period);
            // Overdue takes the mutex itself, so it must be free during the call.
            lock.unlock();
            Overdue();
            lock.lock();
        }
    });
}

void ConnectionRoster::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ConnectionRoster::Opened(const void* key, int fd, const std::string& address, Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    m_order.push_back(Entry{key, fd, address, now + m_limits.requestTime});
    auto it = std::prev(m_order.end());
    m_byKey[key] = it;
    // With a total of 100, the 101st connection costs the first one Victim finds its place, or is
    // cut itself when there is none.
    if (++m_live > m_limits.total) {
        Order::iterator victim = Victim();
        Cut(victim != m_order.end() ? *victim : *it);
    }
}

bool ConnectionRoster::Busy(const void* key)
{
    std::lock_guard lock(m_mutex);
    auto found = m_byKey.find(key);
    if (found == m_byKey.end())
        return true;
    Entry& e = *found->second;
    e.busy = true;
    if (e.trusted)
        return true;
    if (!e.counted) {
        e.counted = true;
        ++m_perAddress[e.address];
    }
    // The count includes this connection: with a limit of 8, the ninth busy one of an address gets
    // false, and stays counted until Unbusy.
    return m_perAddress[e.address] <= m_limits.perAddress;
}

void ConnectionRoster::Idle(const void* key, Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    auto found = m_byKey.find(key);
    if (found == m_byKey.end())
        return;
    // To the back of the line, with a new deadline for its next request.
    Order::iterator it = found->second;
    Unbusy(*it);
    it->deadline = now + m_limits.requestTime;
    // splice moves the node itself, so the iterator in m_byKey stays valid.
    m_order.splice(m_order.end(), m_order, it);
}

void ConnectionRoster::Trusted(const void* key)
{
    std::lock_guard lock(m_mutex);
    if (auto found = m_byKey.find(key); found != m_byKey.end())
        found->second->trusted = true;
}

void ConnectionRoster::Closed(const void* key)
{
    std::lock_guard lock(m_mutex);
    auto found = m_byKey.find(key);
    if (found == m_byKey.end())
        return;
    Order::iterator it = found->second;
    Forget(*it);
    m_order.erase(it);
    m_byKey.erase(found);
}

std::size_t ConnectionRoster::Overdue(Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    std::size_t n = 0;
    // In order of deadlines: the first that is not yet due ends the look.
    for (Entry& e : m_order) {
        if (e.deadline > now)
            break;
        // Busy entries keep their old place and deadline, so they are passed over without ending
        // the look.
        if (!e.busy && !e.cut) {
            Cut(e);
            ++n;
        }
    }
    return n;
}

std::size_t ConnectionRoster::Count() const
{
    std::lock_guard lock(m_mutex);
    return m_live;
}

std::size_t ConnectionRoster::Cuts() const
{
    std::lock_guard lock(m_mutex);
    return m_cuts;
}

void ConnectionRoster::Cut(Entry& e)
{
    if (e.cut)
        return;
    // Must come before the flag is set, as Forget does nothing for an entry already cut.
    Forget(e);
    e.cut = true;
    ++m_cuts;
    m_sockets.cut(e.fd);
}

// A connection cut counts no more, though the library has yet to close it.
void ConnectionRoster::Forget(Entry& e)
{
    if (e.cut)
        return;
    --m_live;
    Unbusy(e);
}

void ConnectionRoster::Unbusy(Entry& e)
{
    e.busy = false;
    if (!e.counted)
        return;
    e.counted = false;
    // An address leaves the map with its last counted connection, so the map does not grow with
    // every address seen.
    if (auto a = m_perAddress.find(e.address); a != m_perAddress.end() && --a->second == 0)
        m_perAddress.erase(a);
}

ConnectionRoster::Order::iterator ConnectionRoster::Victim()
{
    for (auto it = m_order.begin(); it != m_order.end(); ++it) {
        // The socket is asked last, as that takes a system call and the flags rule out many
        // entries first.
        if (!it->busy && !it->trusted && !it->cut && !m_sockets.arriving(it->fd))
            return it;
    }
    return m_order.end();
}

}  // namespace web
