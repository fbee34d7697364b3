#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

// A plain TCP connection to the server on loopback, from a chosen loopback
// address, for requests no HTTP client would send: idle, cut, slow or
// oversized ones, and many at once.
class RawConnection {
public:
    RawConnection(int port, const char* from = "127.0.0.1")
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval tv{10, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        m_connected = ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
            ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~RawConnection() { ::close(m_fd); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return m_connected; }
    int Fd() const { return m_fd; }
    // False once the server has closed or reset the connection.
    bool Send(const std::string& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += std::size_t(n);
        }
        return true;
    }
    // Everything until the server closes, or until the head and
    // Content-Length bytes of one reply are in; empty when nothing came.
    std::string Reply()
    {
        std::string in;
        char buf[4096];
        for (;;) {
            std::size_t end = in.find("\r\n\r\n");
            if (end != std::string::npos) {
                std::size_t at = in.find("Content-Length: ");
                std::size_t length = at < end ? std::stoul(in.substr(at + 16)) : 0;
                if (in.size() >= end + 4 + length)
                    return in;
            }
            ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
            if (n <= 0)
                return in;
            in.append(buf, std::size_t(n));
        }
    }
    // True when something (an answer or the close) is waiting to be read.
    bool Readable(int waitMs = 0)
    {
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, waitMs) > 0;
    }
    // True when the server has closed the connection (read returns 0 or an
    // error), waiting at most the receive time-out.
    bool ClosedByServer()
    {
        char c;
        ssize_t n = ::recv(m_fd, &c, 1, 0);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

inline std::string StatusOf(const std::string& reply) { return reply.size() >= 12 ? reply.substr(9, 3) : ""; }
