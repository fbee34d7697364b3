/*
 * Checks what the server accepts and gives away at its edges: which content types pass for JSON,
 * whether host paths show in error messages, and which HTTP methods are answered. Each test starts
 * its own server through the fixture and then looks at the reply, and where it matters at what the
 * fake input or jacket received.
 */
#include "tests/web/WebServerFixture.h"

#include <fstream>

namespace {

using WebServerExposure = WebServerFixture;

TEST_F(WebServerExposure, OnlyJsonIsJson)
{
    Serve();
    struct Case {
        const char* type;
        int status;
    } cases[] = {
        {"application/json", 204},
        {"application/json; charset=utf-8", 204},
        {"Application/JSON", 204},
        {"application/json ;charset=UTF-8", 204},
        {"application/jsonp-evil", 415},
        {"application/json-seq", 415},
        {"application/jsonx; charset=utf-8", 415},
        {"text/plain; application/json", 415},
        {"text/plain", 415},
    };
    for (const Case& c : cases) {
        auto r = Client()->Post("/api/input", R"({"type":"key","vk":38})", c.type);
        ASSERT_TRUE(r) << c.type;
        EXPECT_EQ(r->status, c.status) << c.type << ": " << r->body;
    }
    // Four of the nine types are answered 204, so exactly four events arrive; a post answered 415
    // must not reach the input.
    EXPECT_EQ(input.Events().size(), 4u);
}

// Whatever the jacket says about a recording it was handed by its host
// path, the page sees the recording's device path.
TEST_F(WebServerExposure, JacketMessagesNameDevicePaths)
{
    std::filesystem::create_directories(root / "Sources");
    std::ofstream(root / "Sources" / "bad.wav") << "RIFF";
    Serve();
    auto r = PostJson("/api/jacket", R"({"action":"source","source":"wav:\\Sources\\bad.wav"})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    // The fake jacket refuses with the form it was given.
    ASSERT_EQ(jacket.Actions().back(), "source wav:" + (root / "Sources" / "bad.wav").string());
    // The jacket was handed the host path, but its message must come back with the device path,
    // whose backslashes are doubled by JSON.
    EXPECT_NE(r->body.find(R"(bad source form wav:\\Sources\\bad.wav)"), std::string::npos) << r->body;
    EXPECT_EQ(r->body.find(root.string()), std::string::npos) << r->body;
    EXPECT_EQ(r->body.find(dir.path().string()), std::string::npos) << r->body;
}

TEST_F(WebServerExposure, UnknownMethodsAreRefused)
{
    Serve();
    for (const char* method : {"PUT", "DELETE", "OPTIONS", "TRACE"}) {
        httplib::Request req;
        req.method = method;
        req.path = "/api/state";
        auto r = Client()->send(req);
        ASSERT_TRUE(r) << method;
        EXPECT_EQ(r->status, 405) << method;
    }
    // HEAD is answered like GET, but without the body.
    auto head = Client()->Head("/api/state");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_TRUE(head->body.empty());
}

}  // namespace
