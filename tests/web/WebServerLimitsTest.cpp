#include "tests/web/RawConnection.h"
#include "tests/web/WebServerFixture.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Long polls are parked by the server's threads in their own time.
void WaitForViewers(const web::WebServer& server, std::size_t n)
{
    for (int i = 0; i < 1000 && server.Viewers() < n; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server.Viewers(), n);
}

std::string Get(const std::string& target, const std::string& headers = "")
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}

using WebServerLimits = WebServerFixture;

// Headers are judged as they come: nothing much beyond the limit is ever
// read, and the answer is 414 or 431 instead of a page, whether the request
// fits the connection's memory (the server's own judgement) or not (the
// library's); then the connection is closed.
TEST_F(WebServerLimits, OversizedRequestLinesAndHeadersAreRefused)
{
    Serve();
    struct Case {
        const char* what;
        std::string request;
        const char* status;
    } cases[] = {
        {"headers just under the limit",
         Get("/api/state", "X-A: " + std::string(3000, 'a') + "\r\nX-B: " + std::string(3000, 'b') + "\r\n"), "200"},
        {"a long request line", Get("/api/state?x=" + std::string(6000, 'q')), "414"},
        {"a very long request line", Get("/api/state?x=" + std::string(60000, 'q')), "414"},
        {"a very long path", Get("/" + std::string(60000, 'p')), "414"},
        {"a very long header", Get("/api/state", "X-A: " + std::string(60000, 'a') + "\r\n"), "431"},
        {"one long header", Get("/api/state", "X-A: " + std::string(6000, 'a') + "\r\n"), "431"},
        {"many headers together",
         Get("/api/state",
             [] {
                 std::string h;
                 for (int i = 0; i < 10; ++i)
                     h += "X-" + std::to_string(i) + ": " + std::string(1000, 'h') + "\r\n";
                 return h;
             }()),
         "431"},
    };
    for (const Case& c : cases) {
        RawConnection conn(server->Port());
        ASSERT_TRUE(conn.Connected()) << c.what;
        conn.Send(c.request);
        std::string reply = conn.Reply();
        EXPECT_EQ(StatusOf(reply), c.status) << c.what << ": " << reply.substr(0, 80);
        if (std::string(c.status) != "200") {
            EXPECT_TRUE(conn.ClosedByServer()) << c.what;
        }
    }
}

TEST_F(WebServerLimits, EndlessHeadersAreCutOffLongBeforeTheirEnd)
{
    // A token listener too: the size is judged before the token.
    web::WebServerOptions o = Quick();
    o.requireToken = true;
    Serve(o, "tok-0123456789abcdef");
    RawConnection conn(server->Port());
    ASSERT_TRUE(conn.Connected());
    conn.Send("GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    const std::string line = "X-Fill: " + std::string(1000, 'f') + "\r\n";
    std::size_t sent = 0;
    // 64 MB would go through if the server kept reading; it stops far sooner.
    while (sent < 64u * 1024 * 1024 && conn.Send(line) && !conn.Readable())
        sent += line.size();
    std::string reply = conn.Reply();
    EXPECT_EQ(StatusOf(reply), "431") << reply.substr(0, 80);
    EXPECT_LT(sent, 4u * 1024 * 1024);
    EXPECT_EQ(Client()->Get("/api/state", {{"Authorization", "Bearer tok-0123456789abcdef"}})->status, 200);
}

// Idle and slow connections and parked long polls hold no thread: with far
// more of them than the server has threads, a new request is answered
// while every one of them is still waiting.
TEST_F(WebServerLimits, IdleSlowAndWaitingClientsDoNotHoldUpOthers)
{
    web::WebServerOptions o;
    o.threads = 2;
    o.frameWait = std::chrono::seconds(60);
    o.maxViewers = 200;
    o.maxClientConnections = 1000;
    Serve(o);
    frames.Publish("first");
    std::vector<std::unique_ptr<RawConnection>> idle, slow, polls;
    for (int i = 0; i < 100; ++i)
        idle.push_back(std::make_unique<RawConnection>(server->Port()));
    for (int i = 0; i < 50; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server->Port()));
        slow.back()->Send("GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: 1\r\n");
    }
    for (int i = 0; i < 150; ++i) {
        polls.push_back(std::make_unique<RawConnection>(server->Port()));
        ASSERT_TRUE(polls.back()->Send(Get("/api/frame?after=1")));
    }
    WaitForViewers(*server, 150);
    for (int i = 0; i < 3; ++i) {
        auto r = Client()->Get("/api/state");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
    }
    for (auto& p : polls)
        EXPECT_FALSE(p->Readable()) << "a poll was answered before a new frame";
    frames.Publish("second");
    for (auto& p : polls) {
        std::string reply = p->Reply();
        EXPECT_EQ(StatusOf(reply), "200");
        EXPECT_NE(reply.find("X-Frame: 2"), std::string::npos);
    }
}

// The page shares 127.0.0.1 with every local program: hundreds of idle
// and slow connections from there, opened again as they are cut, leave
// its requests answered.
TEST_F(WebServerLimits, IdleAndSlowConnectionsFromThePagesAddressDoNotLockItOut)
{
    web::WebServerOptions o;
    o.frameWait = std::chrono::milliseconds(200);
    o.requestTimeout = std::chrono::milliseconds(500);
    Serve(o);
    frames.Publish("first");
    std::vector<std::unique_ptr<RawConnection>> idle, slow;
    for (int i = 0; i < 300; ++i)
        idle.push_back(std::make_unique<RawConnection>(server->Port()));
    for (int i = 0; i < 64; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server->Port()));
        slow.back()->Send("GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    std::atomic<bool> done{false};
    std::thread again([&] {
        // Each cut connection is opened again, a line sent now and then.
        for (int round = 0; round < 20 && !done; ++round) {
            for (auto& c : idle)
                c = std::make_unique<RawConnection>(server->Port());
            for (auto& c : slow) {
                if (!c->Send("X-Slow: 1\r\n"))
                    c = std::make_unique<RawConnection>(server->Port());
            }
        }
    });
    const char* page[] = {"/", "/page.js", "/page.css", "/api/state", "/api/limits", "/api/frame?after=0"};
    int answered = 0;
    for (int round = 0; round < 5; ++round) {
        for (const char* path : page) {
            auto r = Client()->Get(path);
            answered += r && r->status == 200;
            EXPECT_TRUE(r && r->status == 200)
                << path << " " << (r ? std::to_string(r->status) : httplib::to_string(r.error()));
        }
        auto r = PostJson("/api/input", R"({"type":"down","x":1,"y":2})");
        EXPECT_TRUE(r && r->status == 204);
    }
    done = true;
    again.join();
    EXPECT_EQ(answered, 30);
    // Every slow connection was cut long before it ended its request.
    for (auto& c : slow)
        EXPECT_TRUE(c->ClosedByServer());
}

// Waiting connections are cheap and not held against their address; what
// one address may hold is requests in progress, and one more is refused.
TEST_F(WebServerLimits, RequestsInProgressOfOneClientAreBounded)
{
    web::WebServerOptions o = Quick();
    o.maxClientConnections = 4;
    o.frameWait = std::chrono::seconds(60);
    o.maxViewers = 100;
    Serve(o);
    frames.Publish("first");
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 8; ++i) {
        held.push_back(std::make_unique<RawConnection>(server->Port()));
        held.back()->Send(Get("/api/state"));
        ASSERT_EQ(StatusOf(held.back()->Reply()), "200");  // kept open for more
    }
    std::vector<std::unique_ptr<RawConnection>> polls;
    for (int i = 0; i < 4; ++i) {
        polls.push_back(std::make_unique<RawConnection>(server->Port(), "127.0.0.4"));
        polls.back()->Send(Get("/api/frame?after=1"));
    }
    WaitForViewers(*server, 4);
    RawConnection fifth(server->Port(), "127.0.0.4");
    fifth.Send(Get("/api/state"));
    std::string reply = fifth.Reply();
    EXPECT_EQ(StatusOf(reply), "503");
    EXPECT_NE(reply.find("too many requests in progress"), std::string::npos) << reply;
    // Another address is a client of its own.
    RawConnection other(server->Port(), "127.0.0.2");
    other.Send(Get("/api/state"));
    EXPECT_EQ(StatusOf(other.Reply()), "200");
    frames.Publish("second");
    for (auto& p : polls)
        EXPECT_NE(p->Reply().find("X-Frame: 2"), std::string::npos);
    RawConnection again(server->Port(), "127.0.0.4");
    again.Send(Get("/api/state"));
    EXPECT_EQ(StatusOf(again.Reply()), "200");
}

TEST_F(WebServerLimits, AViewerOverTheLimitGets503AndTheOthersTheirFrame)
{
    web::WebServerOptions o;
    o.frameWait = std::chrono::seconds(60);
    o.maxViewers = 2;
    Serve(o);
    frames.Publish("first");
    RawConnection a(server->Port()), b(server->Port());
    a.Send(Get("/api/frame?after=1"));
    b.Send(Get("/api/frame?after=1"));
    WaitForViewers(*server, 2);
    auto r = Client()->Get("/api/frame?after=1");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 503);
    EXPECT_NE(r->body.find("too many viewers"), std::string::npos) << r->body;
    EXPECT_EQ(r->get_header_value("Retry-After"), "2");
    // A viewer that has not seen the newest frame is not kept waiting.
    EXPECT_EQ(Client()->Get("/api/frame?after=0")->status, 200);
    frames.Publish("second");
    for (RawConnection* c : {&a, &b})
        EXPECT_NE(c->Reply().find("X-Frame: 2"), std::string::npos);
}

// The viewer limit is per address: two busy addresses leave a third its
// place; all together are held to a cap far above what pages need.
TEST_F(WebServerLimits, WaitingViewersAreLimitedPerAddressAndInAll)
{
    web::WebServerOptions o;
    o.frameWait = std::chrono::seconds(60);
    o.maxViewers = 3;
    o.maxAllViewers = 7;
    Serve(o);
    frames.Publish("first");
    std::vector<std::unique_ptr<RawConnection>> polls;
    auto poll = [&](const char* from) {
        polls.push_back(std::make_unique<RawConnection>(server->Port(), from));
        polls.back()->Send(Get("/api/frame?after=1"));
    };
    for (const char* from : {"127.0.1.1", "127.0.1.2"}) {
        for (int i = 0; i < 3; ++i)
            poll(from);
    }
    WaitForViewers(*server, 6);
    auto refused = [&](const char* from, const std::string& why) {
        RawConnection conn(server->Port(), from);
        conn.Send(Get("/api/frame?after=1"));
        std::string reply = conn.Reply();
        EXPECT_EQ(StatusOf(reply), "503") << from;
        EXPECT_NE(reply.find(why), std::string::npos) << from << ": " << reply;
    };
    refused("127.0.1.1", "too many viewers at this address: 3");
    refused("127.0.1.2", "too many viewers at this address: 3");
    poll("127.0.1.3");  // an address of its own still has its place
    WaitForViewers(*server, 7);
    refused("127.0.1.4", "too many viewers: 7");
    frames.Publish("second");
    for (std::size_t i = 0; i < polls.size(); ++i)
        EXPECT_NE(polls[i]->Reply().find("X-Frame: 2"), std::string::npos) << i;
}

TEST_F(WebServerLimits, InputAndJacketActionsOfOneClientAreRateLimited)
{
    web::WebServerOptions o = Quick();
    o.inputRate = 5;   // a burst of 10
    o.jacketRate = 2;  // a burst of 4
    Serve(o);
    struct Case {
        const char* path;
        const char* body;
        int burst;
    } cases[] = {{"/api/input", R"({"type":"key","vk":38})", 10},
                 {"/api/jacket", R"({"action":"source","source":"silence"})", 4}};
    for (const Case& c : cases) {
        int passed = 0, limited = 0;
        for (int i = 0; i < 30; ++i) {
            auto r = PostJson(c.path, c.body);
            ASSERT_TRUE(r) << c.path;
            if (r->status == 429) {
                ++limited;
                EXPECT_NE(r->body.find("too many requests"), std::string::npos) << r->body;
                EXPECT_EQ(r->get_header_value("Retry-After"), "1");
            } else {
                ++passed;
                EXPECT_LT(r->status, 300) << c.path << ": " << r->body;
            }
        }
        // The bucket refills while the requests go: a few more than the
        // burst may pass, never all.
        EXPECT_GE(passed, c.burst) << c.path;
        EXPECT_GT(limited, 10) << c.path;
        // Another address has a bucket of its own.
        RawConnection other(server->Port(), "127.0.0.3");
        std::string body = c.body;
        other.Send("POST " + std::string(c.path) +
                   " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
                   std::to_string(body.size()) + "\r\n\r\n" + body);
        std::string status = StatusOf(other.Reply());
        EXPECT_EQ(status[0], '2') << c.path << ": " << status;
    }
    // Only what passed reached the ports.
    EXPECT_LE(input.Events().size(), 20u);
    EXPECT_GE(input.Events().size(), 11u);
}

}  // namespace
