#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace web {

// The server's open connections, so that neither idle nor slow ones can
// lock a well-behaved page out: the page shares its loopback address with
// every local program, so a waiting connection is not held against its
// address. It is cheap, and cut when it has not sent a whole request
// within `requestTime` of opening or of its last answer. Past the total,
// the longest-waiting connection that is not in the middle of a request,
// has no request arriving and has not shown the access token is cut to
// make room; only when there is none is the newcomer itself cut. What one
// address may hold is requests in progress. Cutting shuts the socket down;
// the library closes it in its own time. Safe to call from any thread.
class ConnectionRoster {
public:
    using Clock = std::chrono::steady_clock;
    struct Limits {
        std::size_t perAddress = 32;
        std::size_t total = 4000;
        Clock::duration requestTime = std::chrono::seconds(5);
    };

    // What the roster does to the sockets: cut one (shut it down), and ask
    // whether bytes wait to be read on one. Called with the roster locked,
    // so that a socket cannot be closed and its number reused meanwhile.
    struct Sockets {
        std::function<void(int fd)> cut;
        std::function<bool(int fd)> arriving;
    };
    // The system's sockets.
    static Sockets System();

    ConnectionRoster(Limits limits, Sockets sockets);
    ~ConnectionRoster();
    ConnectionRoster(const ConnectionRoster&) = delete;
    ConnectionRoster& operator=(const ConnectionRoster&) = delete;

    // Checks the deadlines every `period` in a thread of its own until
    // Stop; without it, Overdue does.
    void Start(Clock::duration period);
    void Stop();

    void Opened(const void* key, int fd, const std::string& address, Clock::time_point now = Clock::now());
    // A whole request has come; it is being answered. False when its
    // address has more than its share of requests in progress and it has
    // not shown the token: the caller refuses it.
    bool Busy(const void* key);
    // Its answer has gone out; the connection waits for the next request.
    void Idle(const void* key, Clock::time_point now = Clock::now());
    // It has shown the access token: it is never cut to make room.
    void Trusted(const void* key);
    // Called before the library closes the socket.
    void Closed(const void* key);
    // Cuts every connection past its deadline; returns how many.
    std::size_t Overdue(Clock::time_point now = Clock::now());

    // Open connections not yet cut.
    std::size_t Count() const;
    std::size_t Cuts() const;

private:
    struct Entry {
        const void* key;
        int fd;
        std::string address;
        Clock::time_point deadline;
        bool busy = false;
        bool counted = false;  // in its address's requests in progress
        bool trusted = false;
        bool cut = false;
    };
    using Order = std::list<Entry>;  // oldest wait first

    void Cut(Entry& e);
    void Forget(Entry& e);
    void Unbusy(Entry& e);
    // The longest-waiting connection that may be cut.
    Order::iterator Victim();

    const Limits m_limits;
    const Sockets m_sockets;
    mutable std::mutex m_mutex;
    Order m_order;
    std::unordered_map<const void*, Order::iterator> m_byKey;
    std::unordered_map<std::string, std::size_t> m_perAddress;  // requests in progress
    std::size_t m_live = 0;
    std::size_t m_cuts = 0;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace web
