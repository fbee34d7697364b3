/*
 * Checks who may talk to the server: when a token is asked for, how it may be presented, what a
 * download ticket opens and which listen addresses go without one. Most tests start the server
 * through the fixture with a known token, then send requests with and without it and compare the
 * status. Refused posts are also checked against input.Events, since a 401 would be worth little
 * if the event had gone through. The last tests need no page at all: they look at address parsing
 * and at Start failing with a message.
 */
#include "tests/web/WebServerFixture.h"

#include "formats/JsonValue.h"
#include "host/web/AccessToken.h"
#include "tests/web/SampleFiles.h"

namespace {

const std::string kToken = "tok-0123456789abcdef";

// Starts the server with requireToken set and kToken as the token. Its Serve hides the fixture's
// overloads, so a test that wants another token has to call WebServerFixture::Serve by its full
// name.
class WebServerToken : public WebServerFixture {
protected:
    void Serve()
    {
        web::WebServerOptions o = Quick();
        o.requireToken = true;
        WebServerFixture::Serve(o, kToken);
    }
};

// Everything but the page's own files, which hold no secret.
TEST_F(WebServerToken, EveryPathWantsTheToken)
{
    Serve();
    EXPECT_TRUE(server->TokenRequired());
    // The last path carries a made-up ticket: having a ticket parameter is not enough to get past
    // the check.
    for (const char* path : {"/api/state", "/api/frame?after=0", "/api/files", "/api/sources", "/api/limits",
                             "/api/files/download?path=%5Ca.tvk", "/api/files/download?path=%5Ca.tvk&ticket=x"}) {
        auto r = Client()->Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 401) << path;
        // The refusal must not repeat the expected token to a caller who does not have it.
        EXPECT_EQ(r->body.find(kToken), std::string::npos) << path;
    }
    for (const char* path : {"/api/input", "/api/files/link", "/api/jacket"}) {
        auto post = PostJson(path, R"({"type":"key","vk":38})");
        ASSERT_TRUE(post);
        EXPECT_EQ(post->status, 401) << path;
    }
    EXPECT_TRUE(input.Events().empty());
    for (const char* path : {"/", "/page.js", "/page.css", "/favicon.svg"}) {
        auto r = Client()->Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 200) << path;
    }
}

TEST_F(WebServerToken, BearerTokenMustMatch)
{
    Serve();
    // The scheme word matches in any case, but the token must match exactly: one character more,
    // one fewer or a capital F at the end is 401. The right token under another scheme, or with no
    // scheme, is refused too.
    struct Case {
        std::string authorization;
        int status;
    } cases[] = {
        {"Bearer " + kToken, 200},
        {"bearer " + kToken, 200},
        {"Bearer " + kToken + "x", 401},
        {"Bearer " + kToken.substr(0, kToken.size() - 1), 401},
        {"Bearer tok-0123456789abcdeF", 401},
        {"Basic " + kToken, 401},
        {kToken, 401},
    };
    for (const Case& c : cases) {
        auto r = Client()->Get("/api/state", {{"Authorization", c.authorization}});
        ASSERT_TRUE(r) << c.authorization;
        EXPECT_EQ(r->status, c.status) << c.authorization;
    }
    auto post = Client()->Post("/api/input", {{"Authorization", "Bearer " + kToken}}, R"({"type":"key","vk":38})",
                               "application/json");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 204);
    EXPECT_EQ(input.Events().size(), 1u);
}

// The page takes the token from its address into the tab; the server sets
// no cookie, and takes none, since a browser sends cookies to every port.
TEST_F(WebServerToken, TheTokenIsNeverACookie)
{
    Serve();
    // Even with the right token in the address, the page comes back without the token in its body.
    auto r = Client()->Get(("/?token=" + kToken).c_str());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_FALSE(r->has_header("Set-Cookie"));
    EXPECT_EQ(r->body.find(kToken), std::string::npos);
    EXPECT_NE(r->body.find("<canvas"), std::string::npos);
    // The token is correct here and only its carrier is wrong, so the 401 shows that cookies are
    // not looked at.
    auto state = Client()->Get("/api/state", {{"Cookie", "tvk7_token=" + kToken}});
    EXPECT_EQ(state->status, 401);
}

// A download link stands for the token for one file in one format, for a
// short while.
TEST_F(WebServerToken, ADownloadLinkOpensItsFileAlone)
{
    ASSERT_TRUE(WriteSampleMeasurement(root / "My Documents" / "a.tvk"));
    ASSERT_TRUE(WriteSampleMeasurement(root / "My Documents" / "b.tvk"));
    Serve();
    const httplib::Headers auth = {{"Authorization", "Bearer " + kToken}};
    // In the raw string the doubled backslashes are JSON escapes, so the server sees \My
    // Documents\a.tvk. In the link they come back percent-encoded as %5C, and the space as %20.
    auto link = Client()->Post("/api/files/link", auth, R"({"path":"\\My Documents\\a.tvk","format":"csv"})",
                               "application/json");
    ASSERT_TRUE(link);
    ASSERT_EQ(link->status, 200) << link->body;
    std::string error;
    std::optional<formats::JsonValue> doc = formats::JsonValue::Parse(link->body, error);
    ASSERT_TRUE(doc) << error;
    std::string url = doc->Find("url")->AsString();
    EXPECT_EQ(url.rfind("/api/files/download?path=%5CMy%20Documents%5Ca.tvk&format=csv&ticket=", 0), 0u) << url;
    EXPECT_EQ(url.find(kToken), std::string::npos);
    // No Authorization header is sent: the ticket in the link has to be enough by itself, as it is
    // when a browser follows a link.
    auto csv = Client()->Get(url.c_str());
    ASSERT_TRUE(csv);
    EXPECT_EQ(csv->status, 200);
    EXPECT_EQ(csv->get_header_value("Content-Type"), "text/csv; charset=utf-8");
    // The cut keeps the leading "&", so the ticket can be added to another query as it is. Where
    // it is the only parameter, substr(1) drops the "&".
    std::string ticket = url.substr(url.find("&ticket="));
    // The genuine ticket is tried on another file, on the same file in another format and on the
    // file list, and a different ticket is tried on the right file. Each gets 401, so the ticket
    // is tied to path and format together.
    for (std::string other :
         {"/api/files/download?path=%5CMy%20Documents%5Cb.tvk&format=csv" + ticket,
          "/api/files/download?path=%5CMy%20Documents%5Ca.tvk&format=tvk" + ticket,
          "/api/files/download?path=%5CMy%20Documents%5Ca.tvk&format=csv&ticket=" + std::string(64, '0'),
          "/api/files" + std::string("?") + ticket.substr(1)}) {
        auto r = Client()->Get(other.c_str());
        ASSERT_TRUE(r) << other;
        EXPECT_EQ(r->status, 401) << other;
    }
    // These requests carry the token, so what is refused is the body: a file that does not exist
    // is 404, while an unknown format, a missing format and an unexpected member are 400.
    struct Case {
        const char* body;
        int status;
    } refused[] = {{R"({"path":"\\My Documents\\none.tvk","format":"csv"})", 404},
                   {R"({"path":"\\My Documents\\a.tvk","format":"pdf"})", 400},
                   {R"({"path":"\\My Documents\\a.tvk"})", 400},
                   {R"({"path":"\\My Documents\\a.tvk","format":"csv","x":1})", 400}};
    for (const Case& c : refused) {
        auto r = Client()->Post("/api/files/link", auth, c.body, "application/json");
        ASSERT_TRUE(r) << c.body;
        EXPECT_EQ(r->status, c.status) << c.body << ": " << r->body;
    }
}

TEST_F(WebServerToken, AGeneratedTokenIsInTheAddressToOpen)
{
    web::WebServerOptions o = Quick();
    o.requireToken = true;
    // An empty token together with requireToken makes the server generate one of 64 characters,
    // which Token and Url then give out.
    WebServerFixture::Serve(o, "");
    ASSERT_EQ(server->Token().size(), 64u);
    EXPECT_EQ(server->Url(), "http://127.0.0.1:" + std::to_string(server->Port()) + "/?token=" + server->Token());
    auto r = Client()->Get("/api/state", {{"Authorization", "Bearer " + server->Token()}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

// A token given for a loopback listener is asked for too: other users of
// the machine reach loopback as well.
TEST_F(WebServerFixture, ATokenGivenOnLoopbackIsEnforced)
{
    Serve(Quick(), kToken);
    EXPECT_TRUE(server->TokenRequired());
    EXPECT_EQ(server->Url(), "http://127.0.0.1:" + std::to_string(server->Port()) + "/?token=" + kToken);
    EXPECT_EQ(Client()->Get("/api/state")->status, 401);
    EXPECT_EQ(PostJson("/api/input", R"({"type":"key","vk":38})")->status, 401);
    EXPECT_TRUE(input.Events().empty());
    EXPECT_EQ(Client()->Get("/api/state", {{"Authorization", "Bearer " + kToken}})->status, 200);
    EXPECT_EQ(Client()->Get("/api/files", {{"Authorization", "Bearer " + kToken}})->status, 200);
}

TEST_F(WebServerFixture, WithoutATokenLoopbackNeedsNone)
{
    Serve(Quick(), "");
    EXPECT_FALSE(server->TokenRequired());
    EXPECT_EQ(Client()->Get("/api/state")->status, 200);
}

TEST_F(WebServerToken, AWeakTokenIsRefusedAtStart)
{
    web::WebServerOptions o = Quick();
    o.requireToken = true;
    // The server is built by hand on the fixture's ports so that the result and message of Start
    // can be checked directly. A token of five characters makes Start return false.
    web::WebServer s(web::WebPorts{&frames, &input, &jacket, &meter, &deviceRoot}, o);
    std::string error;
    EXPECT_FALSE(s.Start("127.0.0.1", 0, "short", error));
    EXPECT_NE(error.find("characters long"), std::string::npos) << error;
}

TEST(WebServerAddress, OnlyLoopbackGoesWithoutAToken)
{
    struct Case {
        const char* host;
        bool loopback;
    } cases[] = {{"127.0.0.1", true},    {"127.0.0.2", true},        {"127.255.1.1", true},  {"localhost", true},
                 {"::1", true},          {"::ffff:127.0.0.1", true}, {"0.0.0.0", false},     {"::", false},
                 {"192.168.1.5", false}, {"128.0.0.1", false},       {"example.org", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(web::WebServer::IsLoopback(c.host), c.loopback) << c.host;
}

TEST(WebServerAddress, ListenAddressesAreParsed)
{
    std::string error;
    auto a = web::ListenAddress::Parse("127.0.0.1:8077", error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->host, "127.0.0.1");
    EXPECT_EQ(a->port, 8077);
    // The brackets separate an IPv6 host from its port and are not part of the host that is
    // returned. Port 0 is accepted.
    auto b = web::ListenAddress::Parse("[::1]:0", error);
    ASSERT_TRUE(b) << error;
    EXPECT_EQ(b->host, "::1");
    EXPECT_EQ(b->port, 0);
    // Host and port must both be there, and 65536 is one above the highest port. "::1:80" is
    // refused because without brackets nothing tells where the address ends.
    for (const char* bad : {"", "8077", ":8077", "host:", "host:x", "host:65536", "host:-1", "::1:80", "[::1:80"})
        EXPECT_FALSE(web::ListenAddress::Parse(bad, error)) << bad;
}

TEST_F(WebServerFixture, APortInUseIsAClearError)
{
    Serve();
    // The second server asks for the port the first one is still holding, so its Start must fail
    // with a message.
    web::WebServer second(web::WebPorts{&frames, &input, &jacket, &meter, &deviceRoot}, Quick());
    std::string error;
    EXPECT_FALSE(second.Start("127.0.0.1", server->Port(), "", error));
    EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
}

}  // namespace
