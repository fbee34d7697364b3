/*
 * Sends broken, oversized and cut requests to a running server over a bare socket, then abandons a
 * large download, and finally asks for the state with a normal client. The server passes when none
 * of the bad requests gets a success status, the normal one is still answered, and no input event
 * has come through.
 */
#include "tests/web/SampleFiles.h"
#include "tests/web/WebServerFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Writes raw bytes to the server on loopback and reads what comes back,
// for as long as the server keeps the connection (bounded by a time-out).
std::string Raw(int port, const std::string& bytes, bool readReply = true)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string reply;
    // After sending, the writing side is shut down, so a request cut short reaches the server as
    // end of input while the reply can still be read.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        char buf[4096];
        for (int i = 0; readReply && i < 1000; ++i) {
            // Gives 0 when the server closes and -1 on an error or after 5 s of silence; both end
            // the reading with what has arrived so far.
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            reply.append(buf, std::size_t(n));
        }
    }
    ::close(fd);
    return reply;
}

using WebServerAbuse = WebServerFixture;

TEST_F(WebServerAbuse, GarbageAndCutRequestsLeaveTheServerServing)
{
    // The 20000 intervals make the file large, for the viewer that leaves during its download
    // below.
    ASSERT_TRUE(WriteSampleMeasurement(root / "big.tvk", 20000));
    Serve();
    // The first case starts with a NUL, so its length of 15 is given; built from the literal alone
    // it would be empty.
    const std::string cases[] = {
        std::string("\0\xff\xfe garbage\r\n\r\n", 15),
        "GET\r\n\r\n",
        "GET /api/state HTTP/9.9\r\nHost: 127.0.0.1\r\n\r\n",
        "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX: " + std::string(20000, 'b') + "\r\n\r\n",
        "POST /api/input HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: "
        "99\r\n\r\n{\"type\"",
        "POST /api/input HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: -5\r\n\r\n",
        "POST /api/input HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        "Transfer-Encoding: chunked\r\n\r\n100000\r\n" +
            std::string(40000, 'c'),
    };
    for (const std::string& c : cases) {
        std::string reply = Raw(server->Port(), c);
        // Any refusal will do, and so will a connection closed without a reply; only a 2xx status
        // fails.
        EXPECT_EQ(reply.find("HTTP/1.1 2"), std::string::npos) << c.substr(0, 60) << " -> " << reply.substr(0, 60);
    }
    // A viewer that leaves in the middle of a large download.
    Raw(server->Port(), "GET /api/files/download?path=%5Cbig.tvk HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", false);

    auto r = Client()->Get("/api/state");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    // None of the POST bodies, cut, chunked or with a negative length, may reach the input as an
    // event.
    EXPECT_TRUE(input.Events().empty());
}

}  // namespace
