// Input is bounded from the request to the window system's queue: per
// address, for the whole server, and in the queue itself.
#include "host/web/InputRequest.h"
#include "tests/web/RawConnection.h"
#include "tests/web/Tvk7Process.h"
#include "tests/web/WebServerFixture.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

std::string PostInput(const std::string& body)
{
    return "POST /api/input HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string TextBody(std::size_t bytes) { return R"({"type":"text","text":")" + std::string(bytes, 'a') + "\"}"; }

using WebServerInput = WebServerFixture;

TEST(InputWeight, IsWhatTheWindowSystemGets)
{
    web::InputEvent e;
    e.kind = web::InputEvent::Kind::Text;
    e.text = "a\xC3\xA9\xE2\x82\xAC";  // a, é, €: three characters
    EXPECT_EQ(web::InputRequest::Weight(e), 3u);
    e.kind = web::InputEvent::Kind::Key;
    EXPECT_EQ(web::InputRequest::Weight(e), 2u);
    e.ctrl = e.shift = true;
    EXPECT_EQ(web::InputRequest::Weight(e), 6u);
    e.kind = web::InputEvent::Kind::Down;
    EXPECT_EQ(web::InputRequest::Weight(e), 1u);
}

// Many addresses, each well within its own rate, together get no more
// than the server's rate; what is refused is 429 and counted.
TEST_F(WebServerInput, AllAddressesTogetherGetNoMoreThanTheServersRate)
{
    web::WebServerOptions o = Quick();
    o.inputRate = 1000;
    o.serverInputRate = 20;  // characters a second; a burst of 40
    Serve(o);
    auto start = std::chrono::steady_clock::now();
    int passed = 0, refused = 0;
    for (int i = 1; i <= 40; ++i) {
        RawConnection c(server->Port(), ("127.0.1." + std::to_string(i)).c_str());
        ASSERT_TRUE(c.Connected());
        c.Send(PostInput(TextBody(10)));
        std::string reply = c.Reply();
        if (StatusOf(reply) == "429") {
            ++refused;
            EXPECT_NE(reply.find("too much input from all viewers"), std::string::npos) << reply;
        } else {
            ASSERT_EQ(StatusOf(reply), "204") << reply;
            ++passed;
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(passed, 4);
    EXPECT_LE(passed * 10, int(40 + 20 * seconds) + 10);
    EXPECT_GT(refused, 0);
    EXPECT_EQ(server->InputRefused(), std::uint64_t(refused));
    EXPECT_EQ(input.Events().size(), std::size_t(passed));
}

TEST_F(WebServerInput, AFullQueueIsA429AndTheQueuedInputStays)
{
    Serve();
    input.SetRoom(3);
    std::vector<int> statuses;
    for (int i = 0; i < 5; ++i)
        statuses.push_back(PostJson("/api/input", R"({"type":"down","x":1,"y":2})")->status);
    EXPECT_EQ(statuses, (std::vector<int>{204, 204, 204, 429, 429}));
    EXPECT_EQ(server->InputRefused(), 2u);
    EXPECT_EQ(input.Events().size(), 3u);
    auto r = PostJson("/api/input", R"({"type":"down","x":1,"y":2})");
    EXPECT_NE(r->body.find("not yet taken"), std::string::npos) << r->body;
    EXPECT_EQ(r->get_header_value("Retry-After"), "1");
}

TEST_F(WebServerInput, ATextLongerThanOneEventMayBeIsRefused)
{
    Serve();
    EXPECT_EQ(PostJson("/api/input", TextBody(web::InputRequest::kMaxTextBytes))->status, 204);
    auto r = PostJson("/api/input", TextBody(web::InputRequest::kMaxTextBytes + 1));
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(input.Events().size(), 1u);
}

// The newest frame's number, asked from 127.0.0.1; -1 when none came.
long NewestFrame(int port)
{
    RawConnection c(port);
    c.Send("GET /api/frame?after=0 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    std::string reply = c.Reply();
    std::size_t at = reply.find("X-Frame: ");
    return StatusOf(reply) == "200" && at != std::string::npos ? std::atol(reply.c_str() + at + 9) : -1;
}

// The meter itself under a flood of the longest text events from 50
// loopback addresses: its memory stays put, its screen keeps changing,
// the page at 127.0.0.1 is answered, and the refusals are told at exit.
TEST(Tvk7InputFlood, MemoryStaysBoundedAndTheScreenKeepsItsPace)
{
    Tvk7Process meter({"--jacket", "scene:street"});
    ASSERT_TRUE(meter.Serving()) << meter.Stderr();
    const long firstFrame = NewestFrame(meter.Port());
    ASSERT_GT(firstFrame, 0);
    const double before = meter.RssMiB();
    std::atomic<bool> stop{false};
    std::atomic<long> accepted{0}, refused{0};
    std::vector<std::thread> flood;
    for (int i = 1; i <= 50; ++i) {
        flood.emplace_back([&, i] {
            RawConnection c(meter.Port(), ("127.0.1." + std::to_string(i)).c_str());
            const std::string request = PostInput(TextBody(web::InputRequest::kMaxTextBytes));
            for (int n = 0; n < 4000 && !stop; ++n) {
                if (!c.Send(request))
                    return;
                std::string status = StatusOf(c.Reply());
                if (status == "204")
                    ++accepted;
                else if (status == "429")
                    ++refused;
                else
                    return;
            }
        });
    }
    double peak = before;
    long lastFrame = firstFrame;
    int frameChanges = 0;
    for (int i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        peak = std::max(peak, meter.RssMiB());
        long frame = NewestFrame(meter.Port());
        EXPECT_GT(frame, 0) << "the page at 127.0.0.1 got no frame";
        frameChanges += frame > lastFrame;
        lastFrame = std::max(lastFrame, frame);
    }
    stop = true;
    for (std::thread& t : flood)
        t.join();
    EXPECT_GT(refused, 1000) << "the flood was not refused";
    EXPECT_GT(accepted, 0);
    EXPECT_GT(frameChanges, 3) << "the screen did not keep its pace";
    EXPECT_LT(peak - before, 64) << "RSS " << before << " MiB before, " << peak << " MiB at the peak";
    // Nothing of the flood is held once it is over.
    double after = meter.RssMiB();
    for (int i = 0; i < 50 && after - before >= 32; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        after = meter.RssMiB();
    }
    EXPECT_LT(after - before, 32) << "RSS " << before << " MiB before, " << after << " MiB after";
    EXPECT_GT(NewestFrame(meter.Port()), lastFrame - 1);
    meter.Stop();
    EXPECT_NE(meter.Stderr().find("input requests that came too fast"), std::string::npos) << meter.Stderr();
}

}  // namespace
