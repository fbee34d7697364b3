/*
 * Drives a running web server over HTTP and checks what it tells a browser page and what it takes
 * from one. In each test Serve starts the server before the first request; frames.Publish and
 * meter.Set then supply what the page should see, and the replies are compared by status, header
 * and body. Input runs the other way: events posted to /api/input are read back through
 * input.Events. The tests share one fixture class under several alias names, which only sort them
 * into suites, so a change to the fixture reaches them all.
 */
#include "tests/web/RawConnection.h"
#include "tests/web/WebServerFixture.h"

#include "host/web/InputRequest.h"

#include <limits>
#include <thread>
#include <vector>

namespace {

using Kind = web::InputEvent::Kind;

// A request that got no reply counts as not mentioning the text, so the body is never read through
// an empty Result.
bool Mentions(const httplib::Result& r, const std::string& text)
{
    return r && r->body.find(text) != std::string::npos;
}

using WebServerPage = WebServerFixture;

TEST_F(WebServerPage, ServesThePageAndItsFiles)
{
    Serve();
    struct Case {
        const char* path;
        const char* type;
        const char* content;
    } cases[] = {
        {"/", "text/html", "<canvas"},
        {"/page.css", "text/css", "pixelated"},
        {"/page.js", "text/javascript", "/api/frame"},
    };
    for (const Case& c : cases) {
        auto r = Client()->Get(c.path);
        ASSERT_TRUE(r) << c.path;
        EXPECT_EQ(r->status, 200) << c.path;
        // rfind with position 0 tests for a prefix and yields 0 only on a match at the start. A
        // parameter after the type, such as "; charset=utf-8", therefore does not fail the case.
        EXPECT_EQ(r->get_header_value("Content-Type").rfind(c.type, 0), 0u) << c.path;
        EXPECT_TRUE(Mentions(r, c.content)) << c.path;
    }
    auto r = Client()->Get("/");
    EXPECT_NE(r->get_header_value("Content-Security-Policy").find("frame-ancestors 'none'"), std::string::npos);
    EXPECT_EQ(Client()->Get("/nothing")->status, 404);
    // The icon, so that no page ever asks in vain.
    for (const char* icon : {"/favicon.svg", "/favicon.ico"}) {
        auto i = Client()->Get(icon);
        ASSERT_TRUE(i) << icon;
        EXPECT_EQ(i->status, 200) << icon;
        EXPECT_EQ(i->get_header_value("Content-Type"), "image/svg+xml") << icon;
        EXPECT_EQ(i->body.rfind("<svg", 0), 0u) << icon;
    }
    EXPECT_TRUE(Mentions(Client()->Get("/"), "href=\"/favicon.svg\""));
}

TEST_F(WebServerPage, AnswersOnlyToLoopbackNames)
{
    Serve();
    struct Case {
        const char* host;
        int status;
    } cases[] = {{"127.0.0.1", 200},           {"localhost:8077", 200},
                 {"[::1]:8077", 200},          {"[::1]", 200},
                 {"attacker.example", 403},    {"10.0.0.1:8077", 403},
                 {"127.0.0.1:evil.com", 403},  {"127.0.0.1:80evil.com", 403},
                 {"localhost:8077:8077", 403}, {"127.0.0.1:", 403},
                 {"127.0.0.1:123456", 403},    {"[::1]evil.com", 403},
                 {"[::1]:evil.com", 403},      {"[::1", 403}};
    for (const Case& c : cases) {
        auto r = Client()->Get("/api/state", {{"Host", c.host}});
        ASSERT_TRUE(r) << c.host;
        EXPECT_EQ(r->status, c.status) << c.host;
    }
}

TEST_F(WebServerPage, ARequestWithTwoHostsIsRefused)
{
    Serve();
    // The second name is tried both foreign and loopback. The loopback repeat gets 400 too, so it
    // is the number of Host lines that is refused, not their values.
    for (const char* second : {"attacker.example", "127.0.0.1"}) {
        // The request is written out byte by byte because both Host lines must reach the server as
        // they stand.
        RawConnection c(server->Port());
        c.Send(std::string("GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: ") + second + "\r\n\r\n");
        std::string reply = c.Reply();
        EXPECT_EQ(StatusOf(reply), "400") << second;
        EXPECT_NE(reply.find("names its host once"), std::string::npos) << reply;
    }
}

using WebServerFrames = WebServerFixture;

TEST_F(WebServerFrames, NoFrameYetGives204AfterTheWait)
{
    Serve();
    auto r = Client()->Get("/api/frame?after=0");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 204);
    EXPECT_TRUE(r->body.empty());
}

// The number in "after" is the last frame the viewer has. Here "png-1" becomes frame 1, so after=0
// gets it and after=1 gets 204. Publishing the same bytes again leaves the number at 1, and
// "png-2" then becomes frame 2.
TEST_F(WebServerFrames, SendsOnlyFramesNewerThanTheViewerHas)
{
    Serve();
    frames.Publish("png-1");
    auto r = Client()->Get("/api/frame?after=0");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("X-Frame"), "1");
    EXPECT_EQ(r->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(r->body, "png-1");

    EXPECT_EQ(Client()->Get("/api/frame?after=1")->status, 204);
    frames.Publish("png-1");  // unchanged: not a frame
    EXPECT_EQ(Client()->Get("/api/frame?after=1")->status, 204);
    frames.Publish("png-2");
    r = Client()->Get("/api/frame?after=1");
    EXPECT_EQ(r->get_header_value("X-Frame"), "2");
    EXPECT_EQ(r->body, "png-2");
    // Without a number: the newest at once.
    EXPECT_EQ(Client()->Get("/api/frame")->get_header_value("X-Frame"), "2");
}

TEST_F(WebServerFrames, AViewerOneFrameBehindInThisRunGetsThePatchOthersTheWholeScreen)
{
    Serve();
    frames.Publish("whole-1");
    // The run's name is learnt from a reply header, as a viewer would learn it. It has to be sent
    // back with the frame number, since numbers alone could match a frame of another run.
    const std::string run = Client()->Get("/api/frame?after=0")->get_header_value("X-Run");
    ASSERT_FALSE(run.empty());
    // The patch covers the step from frame 1 to frame 2 only. Its fields come back in the X-Patch
    // header as x, width and then the bands: 10, 100 and "252:40,300:2" give
    // "10,100;252:40,300:2".
    auto patch = std::make_shared<web::FramePatch>();
    patch->png = std::make_shared<const std::string>("rows-2");
    patch->x = 10;
    patch->width = 100;
    patch->bands = "252:40,300:2";
    // The whole picture and its patch are published together as frame 2, so each request can be
    // answered with either one.
    frames.Publish(std::make_shared<web::FramePicture>(std::string("whole-2")), patch);

    // A patch is sent only when three things hold: the viewer asks with patch=1, names the current
    // run and has frame 1, the one just before. Each later case breaks one or more of them and
    // gets "whole-2" with no X-Patch header, which get_header_value reports as an empty string. A
    // patch laid over any other picture would leave a wrong screen.
    const struct {
        std::string query;
        std::string body, patchHeader;
    } cases[] = {
        {"after=1&patch=1&run=" + run, "rows-2", "10,100;252:40,300:2"},
        {"after=1", "whole-2", ""},                     // asks for no patch
        {"after=0&patch=1&run=" + run, "whole-2", ""},  // has not got the frame before
        {"after=1&patch=1&run=other", "whole-2", ""},   // frame 1 of another run
        {"after=1&patch=1", "whole-2", ""},
    };
    for (const auto& c : cases) {
        auto r = Client()->Get(("/api/frame?" + c.query).c_str());
        ASSERT_TRUE(r) << c.query;
        EXPECT_EQ(r->status, 200) << c.query;
        EXPECT_EQ(r->get_header_value("X-Frame"), "2") << c.query;
        EXPECT_EQ(r->body, c.body) << c.query;
        EXPECT_EQ(r->get_header_value("X-Patch"), c.patchHeader) << c.query;
    }
}

TEST_F(WebServerFrames, AViewerFromAnEarlierRunGetsTheNewestFrame)
{
    Serve();
    frames.Publish("png-1");
    // 99 is higher than any frame published here. A plain "newer than 99" test would keep this
    // viewer waiting, but the answer is frame 1 at once.
    auto r = Client()->Get("/api/frame?after=99");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("X-Frame"), "1");
}

TEST_F(WebServerFrames, BadFrameNumbersAre400)
{
    Serve();
    // Empty, non-numeric, negative and half-numeric values are refused rather than read as 0 or
    // cut short. The last value does not fit in 64 bits, so overflow must be caught as well.
    for (const char* q : {"after=", "after=abc", "after=-1", "after=1x", "after=99999999999999999999999"}) {
        auto r = Client()->Get((std::string("/api/frame?") + q).c_str());
        ASSERT_TRUE(r) << q;
        EXPECT_EQ(r->status, 400) << q;
        EXPECT_TRUE(Mentions(r, "frame number")) << q;
    }
}

TEST_F(WebServerFrames, EightViewersWaitingAllGetTheSameNewFrame)
{
    web::WebServerOptions options;
    // The wait is far longer than the 200 ms pause below, so a request that arrives early is still
    // held when the second frame is published.
    options.frameWait = std::chrono::seconds(20);
    Serve(options);
    frames.Publish("first");
    constexpr int kViewers = 8;
    struct Seen {
        int status = 0;
        std::string frame, body;
    };
    // The vector has its full size before the first thread starts and is never resized, so each
    // thread writes to its own element without a lock. A failed request leaves status at 0, which
    // the check below reports.
    std::vector<Seen> results(kViewers);
    std::vector<std::thread> viewers;
    for (int i = 0; i < kViewers; ++i) {
        // The index is captured by value because the loop goes on changing i while the threads
        // run.
        viewers.emplace_back([&, i] {
            if (auto r = Client()->Get("/api/frame?after=1"))
                results[i] = {r->status, r->get_header_value("X-Frame"), r->body};
        });
    }
    // Whether a viewer is already waiting or arrives late, frame 2 is what it is owed.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    frames.Publish("second");
    // The joins must come before the checks: until a thread has ended, its element may still be
    // being written.
    for (auto& v : viewers)
        v.join();
    for (int i = 0; i < kViewers; ++i) {
        EXPECT_EQ(results[i].status, 200) << "viewer " << i;
        EXPECT_EQ(results[i].frame, "2") << "viewer " << i;
        EXPECT_EQ(results[i].body, "second") << "viewer " << i;
    }
}

TEST_F(WebServerFrames, StopEndsAWaitingViewer)
{
    web::WebServerOptions options;
    // With a wait of 20 seconds the viewer is normally still held when Stop is called 100 ms
    // later, so Stop has to deal with an open request.
    options.frameWait = std::chrono::seconds(20);
    Serve(options);
    int status = -1;  // -1: the connection went away
    std::thread viewer([&] {
        if (auto r = Client()->Get("/api/frame?after=0"))
            status = r->status;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server->Stop();
    // status is a plain int written by the viewer's thread, so it may only be read after the join.
    viewer.join();
    // Either the wait ended with "nothing new" or the connection went away.
    EXPECT_TRUE(status == -1 || status == 204) << status;
}

using WebServerInput = WebServerFixture;

TEST_F(WebServerInput, PostsEachEventToTheInputPort)
{
    Serve();
    const char* bodies[] = {R"({"type":"down","x":10,"y":20})", R"({"type":"move","x":11,"y":21})",
                            R"({"type":"up","x":12,"y":22})",   R"({"type":"dbl","x":13,"y":23})",
                            R"({"type":"key","vk":38})",        R"({"type":"text","text":"abc"})"};
    // Counts accepted events. It is raised before the comparison, so the first reply must carry
    // "1" and the sixth "6".
    std::size_t n = 0;
    for (const char* b : bodies) {
        auto r = PostJson("/api/input", b);
        ASSERT_TRUE(r) << b;
        EXPECT_EQ(r->status, 204) << b << ": " << r->body;
        // The event's number, for the page to find it handled in a reading.
        EXPECT_EQ(r->get_header_value("X-Input"), std::to_string(++n)) << b;
    }
    // The events must arrive in the order they were posted, since each index below stands for the
    // body at the same place in the list.
    auto events = input.Events();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].kind, Kind::Down);
    EXPECT_EQ(events[0].x, 10);
    EXPECT_EQ(events[0].y, 20);
    EXPECT_EQ(events[1].kind, Kind::Move);
    EXPECT_EQ(events[2].kind, Kind::Up);
    EXPECT_EQ(events[3].kind, Kind::DoubleTap);
    EXPECT_EQ(events[4].kind, Kind::Key);
    EXPECT_EQ(events[4].vk, 38);
    EXPECT_EQ(events[5].kind, Kind::Text);
    EXPECT_EQ(events[5].text, "abc");
}

TEST_F(WebServerInput, RefusesBadBodiesWithAMessageAndPostsNothing)
{
    Serve();
    // Each case fails for one reason, told by its status: 400 for bad JSON, an unknown type or a
    // coordinate out of range, 415 for the wrong content type and 413 for size. The 415 case
    // carries a body that would be accepted as JSON, so only its type can be the cause.
    struct Case {
        std::string body;
        const char* type;
        int status;
        const char* message;
    } cases[] = {
        {"{\"type\":\"down\",", "application/json", 400, "expected"},
        {"not json", "application/json", 400, "invalid value"},
        {R"({"type":"swipe","x":1,"y":2})", "application/json", 400, "unknown type"},
        {R"({"type":"down","x":1,"y":2000})", "application/json", 400, "from 0 to 639"},
        {"", "application/json", 400, "unexpected end"},
        {R"({"type":"key","vk":38})", "text/plain", 415, "application/json"},
        {R"({"type":"text","text":")" + std::string(17 * 1024, 'a') + "\"}", "application/json", 413, "too large"},
    };
    for (const Case& c : cases) {
        auto r = Client()->Post("/api/input", c.body, c.type);
        // Only the first 40 characters go into a failure message, as the largest body is over 17
        // KB.
        ASSERT_TRUE(r) << c.body.substr(0, 40);
        EXPECT_EQ(r->status, c.status) << c.body.substr(0, 40);
        EXPECT_TRUE(Mentions(r, c.message)) << c.body.substr(0, 40) << " -> " << r->body;
    }
    EXPECT_TRUE(input.Events().empty());
    // The server is still there.
    EXPECT_EQ(PostJson("/api/input", R"({"type":"key","vk":40})")->status, 204);
}

TEST_F(WebServerInput, ABodyJustUnderTheLimitIsRead)
{
    Serve();
    // Refused for its content, not its size.
    std::string body = R"({"type":"text","text":")" + std::string(16 * 1024 - 30, 'a') + "\"}";
    auto r = PostJson("/api/input", body);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_TRUE(Mentions(r, "longer than"));
}

using WebServerState = WebServerFixture;

TEST_F(WebServerState, ReportsJacketMeterAndFrame)
{
    Serve();
    // measured stays unset, so the reply goes straight from "editing" to "viewers" with no
    // readings between them.
    web::MeterState m;
    m.running = true;
    m.panelUp = true;
    meter.Set(m);
    frames.Publish("x");
    auto r = Client()->Get("/api/state");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
    // The whole body is compared, so adding, removing or reordering a member of the state breaks
    // this test. Only the run's name is filled in from the server.
    EXPECT_EQ(r->body,
              R"({"jacket":{"attached":true,"source":"scene:street"},"running":true,"panel":true,"editing":false,)"
              R"("viewers":0,"run":")" +
                  server->RunId() + R"(","frame":1})");
}

// What the meter shows, as the user-interface thread last read it.
TEST_F(WebServerState, ReportsTheMetersReadings)
{
    Serve();
    // Levels are given to one decimal: 63.26 becomes 63.3, while 63.25, which a float holds
    // exactly, is a tie and goes to the even digit, 63.2. NaN and infinity become null because
    // JSON has no way to write them.
    struct Case {
        float level;
        bool over, under;
        int test;
        const char* shown;
    } cases[] = {
        {63.25f, false, false, 1, R"("level":63.2,"over":false,"under":false,"test":1)"},
        {63.26f, true, false, 2, R"("level":63.3,"over":true,"under":false,"test":2)"},
        {-3.04f, false, true, 12, R"("level":-3.0,"over":false,"under":true,"test":12)"},
        {std::numeric_limits<float>::quiet_NaN(), true, true, 3, R"("level":null,"over":true,"under":true,"test":3)"},
        {std::numeric_limits<float>::infinity(), false, false, 4, R"("level":null,"over":false,"under":false)"},
    };
    for (const Case& c : cases) {
        web::MeterState m;
        m.measured = true;
        m.running = true;
        m.level = c.level;
        m.overSeen = c.over;
        m.underSeen = c.under;
        m.testNumber = c.test;
        meter.Set(m);
        auto r = Client()->Get("/api/state");
        ASSERT_TRUE(r);
        EXPECT_NE(r->body.find(std::string(R"("running":true,"panel":false,"editing":false,)") + c.shown),
                  std::string::npos)
            << r->body;
    }
    // The latest interval's extremes, once there is one.
    web::MeterState m;
    m.measured = true;
    // Each extreme is rounded or nulled on its own: 71.26 is sent as 71.3, and the NaN as null
    // without hiding the other four.
    m.interval = web::IntervalExtremes{71.26f, 68.04f, 60.0f, 90.56f, std::numeric_limits<float>::quiet_NaN()};
    meter.Set(m);
    EXPECT_NE(Client()
                  ->Get("/api/state")
                  ->body.find(R"("interval":{"LAFmax":71.3,"LASmax":68.0,"LAFmin":60.0,"LCpeak":90.6,"LZpeak":null})"),
              std::string::npos);
    // A program without a meter behind the page tells no readings.
    meter.Set({});
    EXPECT_EQ(Client()->Get("/api/state")->body.find("level"), std::string::npos);
}

// The test's length and Leq for the page's readout, the dose rule that waits
// for the next run, and whether an edit field takes typing.
TEST_F(WebServerState, ReportsTheTestTheWaitingDoseRuleAndTheEditFocus)
{
    Serve();
    // An interval counts as a tenth of a second, so 36005 intervals are 3600.5 seconds. With no
    // intervals yet, laeq is null even though a value of 70 is set. In the cases without a waiting
    // dose rule "viewers" follows laeq directly, which proves that doseNext is left out and not
    // sent as null.
    struct Case {
        std::int64_t intervals;
        float leq;
        bool doseWaiting, editing;
        const char* shown;
    } cases[] = {
        {0, 70.0f, false, false, R"("screensInFront":false,"inputHandled":0,"elapsed":0.0,"laeq":null,"viewers")"},
        {1, 70.04f, false, true, R"("elapsed":0.1,"laeq":70.0,"viewers")"},
        {36005, 68.46f, true, false,
         R"("elapsed":3600.5,"laeq":68.5,"doseNext":{"criterion":90.0,"threshold":75.0,"exchangeRate":3},"viewers")"},
        {12, std::numeric_limits<float>::quiet_NaN(), false, false, R"("elapsed":1.2,"laeq":null,"viewers")"},
    };
    for (const Case& c : cases) {
        web::MeterState m;
        m.measured = true;
        m.testIntervals = c.intervals;
        m.testLeq = c.leq;
        m.doseWaiting = c.doseWaiting;
        // The next rule's values are set in every case, so doseWaiting alone decides whether they
        // are sent.
        m.nextCriterion = 90.0f;
        m.nextThreshold = 75.0f;
        m.nextExchangeRate = 3;
        m.editing = c.editing;
        meter.Set(m);
        auto r = Client()->Get("/api/state");
        ASSERT_TRUE(r);
        EXPECT_NE(r->body.find(c.shown), std::string::npos) << r->body;
        // "editing" stands earlier in the body than the stretch held in shown, so it is looked for
        // separately.
        EXPECT_NE(r->body.find(c.editing ? R"("editing":true)" : R"("editing":false)"), std::string::npos) << r->body;
    }
}

}  // namespace
