#pragma once

#include "host/web/WebPorts.h"

#include <chrono>
#include <cstddef>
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
    // Long polls and keep-alive connections each hold one; eight viewers of
    // a browser each use a few.
    std::size_t threads = 64;
    // Ask for the token on loopback too (tests); beyond loopback it is
    // always asked for.
    bool requireToken = false;
};

struct ListenAddress {
    std::string host;
    int port = 0;
    // "HOST:PORT", "[::1]:PORT"; nothing with the reason for anything else.
    static std::optional<ListenAddress> Parse(std::string_view text, std::string& error);
};

// The web display backend's HTTP server. It runs in threads of its own and
// reaches the program only through the ports.
class WebServer {
public:
    explicit WebServer(WebPorts ports, WebServerOptions options = {});
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Binds (port 0: any free port) and starts serving. When a token is
    // needed and none is given, one is generated; Token() tells it, for
    // printing once. False with the reason when nothing could be started.
    bool Start(const std::string& host, int port, const std::string& token, std::string& error);
    // Ends every long poll and joins the server's threads.
    void Stop();

    int Port() const;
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
