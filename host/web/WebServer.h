#pragma once

#include "host/web/WebPorts.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace web {

struct WebServerOptions {
    // How long GET /api/frame waits for a newer frame before 204.
    std::chrono::milliseconds frameWait{2000};
    // Larger request bodies get 413.
    std::size_t maxBody = 16 * 1024;
    // A recording sent into \Sources may be this large; a larger one gets
    // 413 and leaves nothing behind.
    std::size_t maxUpload = 64 * 1024 * 1024;
    // What \Sources may hold in all; an upload that would pass it gets 507.
    std::uint64_t maxSources = std::uint64_t(1024) * 1024 * 1024;
    // The request line and the headers, each and all together; more gets
    // 431 (or 414 for the line), and no more than this is ever kept.
    std::size_t maxHeaderBytes = 8 * 1024;
    // Threads that serve every connection; a waiting long poll holds none.
    std::size_t threads = 4;
    // Open connections in all: beyond, the one that has waited longest
    // without a request in hand or the token shown is cut to make room, or
    // else the newcomer. Requests in progress from one client address
    // (without the token): one more gets 503.
    std::size_t maxConnections = 4000;
    std::size_t maxClientConnections = 32;
    // A connection that has not sent a whole request this long after it
    // opened, or after its last answer, is cut.
    std::chrono::milliseconds requestTimeout{5000};
    // Long polls of /api/frame waiting at once from one client address, and
    // from all together; one more gets 503.
    std::size_t maxViewers = 50;
    std::size_t maxAllViewers = 1000;
    // Input events and jacket actions per second from one client address
    // (bursts of twice as many pass); more get 429. 0: no limit.
    double inputRate = 200;
    double jacketRate = 10;
    // What the window system gets from all clients together, in its events
    // a second (a character each, a key two, more with modifiers); beyond,
    // input gets 429, so that a flood from many addresses cannot keep the
    // screen from its pace.
    double serverInputRate = 2000;
    // A connection that sends nothing for this long is closed.
    std::chrono::seconds idleTimeout{10};
    // Ask for the token on loopback even when none is given (one is then
    // made up); beyond loopback, or when one is given, it is always asked for.
    bool requireToken = false;
};

struct ListenAddress {
    std::string host;
    int port = 0;
    // "HOST:PORT", "[::1]:PORT"; nothing with the reason for anything else.
    static std::optional<ListenAddress> Parse(std::string_view text, std::string& error);
};

// The web display backend's HTTP server. It runs in threads of its own,
// event-driven: a slow or idle client costs a connection's few KB, not a
// thread, and reaches the program only through the ports.
class WebServer {
public:
    explicit WebServer(WebPorts ports, WebServerOptions options = {});
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Binds (port 0: any free port) and starts serving. A token given is
    // asked for on every address; when one is needed and none is given, one
    // is generated. Token() tells it, for printing once. False with the
    // reason when nothing could be started.
    bool Start(const std::string& host, int port, const std::string& token, std::string& error);
    // The program has ended by itself: every viewer is told so, with `how`
    // ("exit", "signal"), before Stop takes the server down.
    void Ended(const std::string& how);
    // Ends every long poll and joins the server's threads; after Ended, the
    // waiting viewers get their answer first (a second at most).
    void Stop();

    int Port() const;
    // Open connections not yet cut.
    std::size_t Connections() const;
    // Long polls of /api/frame waiting now.
    std::size_t Viewers() const;
    // Pages that polled for frames lately.
    std::size_t Pages() const;
    // Input requests refused (429) for a rate or a full queue so far.
    std::uint64_t InputRefused() const;
    // Made at each start, so that a page can tell a restarted program.
    const std::string& RunId() const;
    bool TokenRequired() const;
    const std::string& Token() const;
    // The address to open in a browser; with ?token= when one is needed.
    std::string Url() const;

    static bool IsLoopback(const std::string& host);

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace web
