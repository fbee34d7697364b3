#pragma once

#include <cstddef>
#include <string>

namespace web {

// The server's listening socket, made by us rather than the HTTP library:
// no SO_REUSEPORT, so that a second program cannot share the port and take
// half of the requests, and IPv6 sockets take IPv6 only.
class ListenSocket {
public:
    // The socket, listening and non-blocking, with the port it got (port
    // 0: any free one); -1 with the reason.
    static int Open(const std::string& host, int port, int& boundPort, std::string& error);
    // Every connection is a descriptor: the process may open as many as
    // the server takes, as far as the system's hard limit allows.
    static void RaiseDescriptorLimit(std::size_t connections);
};

}  // namespace web
