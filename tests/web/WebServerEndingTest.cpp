#include "tests/web/WebServerFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// Long polls are parked by the server's threads in their own time.
void WaitForViewers(const web::WebServer& server, std::size_t n)
{
    for (int i = 0; i < 1000 && server.Viewers() < n; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server.Viewers(), n);
}

// A loopback port that nothing listens on now.
int UnusedPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    int port = -1;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

using WebServerEnding = WebServerFixture;

// A page told only that the connection went would think the meter died;
// a program that ended by itself says so, and how.
TEST_F(WebServerEnding, WaitingViewersHearThatTheProgramEnded)
{
    web::WebServerOptions o;
    o.frameWait = std::chrono::seconds(20);
    Serve(o);
    frames.Publish("one");
    constexpr int kViewers = 3;
    struct Seen {
        int status = -1;
        std::string body, run;
    };
    std::vector<Seen> replies(kViewers);
    std::vector<std::thread> viewers;
    for (int i = 0; i < kViewers; ++i) {
        viewers.emplace_back([&, i] {
            if (auto r = Client()->Get("/api/frame?after=1"))
                replies[i] = {r->status, r->body, r->get_header_value("X-Run")};
        });
    }
    WaitForViewers(*server, kViewers);
    server->Ended("exit");
    // A page asking after the end hears it at once instead of waiting.
    auto late = Client()->Get("/api/frame?after=1");
    auto state = Client()->Get("/api/state");
    server->Stop();
    for (auto& v : viewers)
        v.join();
    for (int i = 0; i < kViewers; ++i) {
        EXPECT_EQ(replies[i].status, 503) << "viewer " << i;
        EXPECT_EQ(replies[i].body, R"({"error":"the meter program has ended","ended":"exit"})");
        EXPECT_EQ(replies[i].run, server->RunId());
    }
    ASSERT_TRUE(late);
    EXPECT_EQ(late->status, 503);
    ASSERT_TRUE(state);
    EXPECT_NE(state->body.find(R"("ended":"exit")"), std::string::npos) << state->body;
}

// A page between two polls when the program ends comes back for the news
// before the server goes.
TEST_F(WebServerEnding, APageBetweenPollsIsWaitedFor)
{
    Serve();
    frames.Publish("one");
    ASSERT_EQ(Client()->Get("/api/frame?after=0&viewer=page-a")->status, 200);
    server->Ended("exit");
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        server->Stop();
        stopped = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(stopped);
    auto r = Client()->Get("/api/frame?after=1&viewer=page-a");
    stopper.join();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 503);
    EXPECT_NE(r->body.find(R"("ended":"exit")"), std::string::npos) << r->body;
}

TEST_F(WebServerEnding, HowItEndedIsTold)
{
    Serve();
    server->Ended("signal");
    auto r = Client()->Get("/api/frame?after=0");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 503);
    EXPECT_NE(r->body.find(R"("ended":"signal")"), std::string::npos) << r->body;
}

// Each start is a new run: a page that sees another run id knows the
// program restarted and must load its state again.
TEST_F(WebServerEnding, EveryStartIsANewRun)
{
    Serve();
    frames.Publish("x");
    std::string first = server->RunId();
    EXPECT_EQ(first.size(), 16u);
    auto r = Client()->Get("/api/frame?after=0");
    EXPECT_EQ(r->get_header_value("X-Run"), first);
    EXPECT_EQ(Client()->Get("/api/frame?after=1")->get_header_value("X-Run"), first);  // 204 too
    EXPECT_NE(Client()->Get("/api/state")->body.find(R"("run":")" + first + "\""), std::string::npos);
    server->Stop();
    Serve();
    EXPECT_EQ(server->RunId().size(), 16u);
    EXPECT_NE(server->RunId(), first);
}

// A page that asks while the server is still starting is served by the
// server's threads at once; its answer already carries the run.
TEST_F(WebServerEnding, APageThatAsksDuringTheStartHearsTheRun)
{
    const int port = UnusedPort();
    ASSERT_GT(port, 0);
    std::string body;
    std::thread page([&] {
        httplib::Client c("127.0.0.1", port);
        for (int i = 0; i < 100000 && body.empty(); ++i)
            if (auto r = c.Get("/api/state"))
                body = r->body;
    });
    server = std::make_unique<web::WebServer>(web::WebPorts{&frames, &input, &jacket, &meter, &deviceRoot}, Quick());
    std::string error;
    const bool started = server->Start("127.0.0.1", port, "", error);
    page.join();
    ASSERT_TRUE(started) << error;
    EXPECT_NE(body.find(R"("run":")" + server->RunId() + "\""), std::string::npos) << body;
}

// Two pages each see that the other watches too.
TEST_F(WebServerEnding, ViewersAreCountedByPage)
{
    Serve();
    auto viewers = [&] {
        std::string body = Client()->Get("/api/state")->body;
        std::size_t at = body.find("\"viewers\":");
        return at == std::string::npos ? -1 : std::stoi(body.substr(at + 10));
    };
    EXPECT_EQ(viewers(), 0);
    Client()->Get("/api/frame?after=0&viewer=page-a");
    EXPECT_EQ(viewers(), 1);
    Client()->Get("/api/frame?after=0&viewer=page-a");
    Client()->Get("/api/frame?after=0");  // a poll that names no page counts for none
    EXPECT_EQ(viewers(), 1);
    Client()->Get("/api/frame?after=0&viewer=page-b");
    EXPECT_EQ(viewers(), 2);
    EXPECT_EQ(server->Pages(), 2u);
    for (const char* bad : {"viewer=", "viewer=a%20b", "viewer=%2E%2E%2F"}) {
        auto r = Client()->Get((std::string("/api/frame?after=0&") + bad).c_str());
        ASSERT_TRUE(r) << bad;
        EXPECT_EQ(r->status, 400) << bad;
    }
    EXPECT_EQ(viewers(), 2);
    // A page that is closed says so, and counts no more.
    EXPECT_EQ(PostJson("/api/leave", R"({"viewer":"page-a"})")->status, 204);
    EXPECT_EQ(viewers(), 1);
    for (const char* bad : {R"({"viewer":""})", R"({"viewer":7})", R"({"who":"page-b"})", "[]"})
        EXPECT_EQ(PostJson("/api/leave", bad)->status, 400) << bad;
    EXPECT_EQ(viewers(), 1);
}

}  // namespace
