#include "tests/web/WebServerFixture.h"

#include <fstream>

namespace {

class WebServerJacket : public WebServerFixture {
protected:
    void SetUp() override
    {
        WebServerFixture::SetUp();
        std::filesystem::create_directories(root / "Sources");
        std::ofstream(root / "Sources" / "street.wav") << "RIFF";
        std::ofstream(dir.path() / "outside.wav") << "RIFF";
    }
};

TEST_F(WebServerJacket, ActionsReachTheJacketAndAnswerWithTheState)
{
    Serve();
    auto r = PostJson("/api/jacket", R"({"action":"detach"})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    EXPECT_NE(r->body.find(R"("attached":false)"), std::string::npos) << r->body;
    EXPECT_EQ(PostJson("/api/jacket", R"({"action":"attach"})")->status, 200);
    EXPECT_EQ(PostJson("/api/jacket", R"({"action":"codec-loss"})")->status, 200);
    r = PostJson("/api/jacket", R"({"action":"source","source":"tone:1000:94"})");
    EXPECT_EQ(r->status, 200);
    EXPECT_NE(r->body.find(R"("source":"tone:1000:94")"), std::string::npos) << r->body;
    EXPECT_EQ(jacket.Actions(), (std::vector<std::string>{"detach", "attach", "codec-loss", "source tone:1000:94"}));
}

TEST_F(WebServerJacket, EveryPageSourceFormPassesToTheJacket)
{
    Serve();
    for (const char* form : {"scene:quiet", "scene:office", "scene:street", "scene:factory", "tone:250:80",
                             "calibrator:94", "calibrator:114", "noise:pink:70", "noise:white:65", "silence"}) {
        auto r = PostJson("/api/jacket", std::string(R"({"action":"source","source":")") + form + "\"}");
        ASSERT_TRUE(r) << form;
        EXPECT_EQ(r->status, 200) << form << ": " << r->body;
        EXPECT_EQ(jacket.State().source, form);
    }
}

TEST_F(WebServerJacket, ARecordingOfSourcesGoesByItsHostPathAndShowsByItsDevicePath)
{
    Serve();
    auto r = PostJson("/api/jacket", R"({"action":"source","source":"wav:\\Sources\\street.wav"})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(jacket.State().source, "wav:" + (root / "Sources" / "street.wav").string());
    EXPECT_NE(r->body.find(R"("source":"wav:\\Sources\\street.wav")"), std::string::npos) << r->body;
    EXPECT_EQ(r->body.find(root.string()), std::string::npos) << r->body;
}

TEST_F(WebServerJacket, TheLimitsOfTheFormPass)
{
    Serve();
    for (const char* form : {"tone:1:-20", "tone:22000:180", "tone:31.5:60.5", "noise:white:-20", "noise:pink:180"}) {
        auto r = PostJson("/api/jacket", std::string(R"({"action":"source","source":")") + form + "\"}");
        ASSERT_TRUE(r) << form;
        EXPECT_EQ(r->status, 200) << form << ": " << r->body;
    }
}

TEST_F(WebServerJacket, RefusesWithTheReason)
{
    web::WebServerOptions o = Quick();
    o.jacketRate = 0;  // many refusals in a row
    Serve(o);
    struct Case {
        const char* body;
        int status;
        const char* message;
    } cases[] = {
        {R"({"action":"explode"})", 400, "unknown action"},
        {R"({"source":"silence"})", 400, "attach, detach, codec-loss or source"},
        {R"({"action":"source"})", 400, "must name a signal source"},
        {R"({"action":"source","source":""})", 400, "must name a signal source"},
        {R"({"action":"detach","source":"silence"})", 400, "belongs to the action"},
        {R"({"action":"attach","force":true})", 400, "unknown member"},
        {R"({"action":"source","source":"tone:bad:94"})", 400, "the frequency must be a number of Hz from 1 to 22000"},
        {R"({"action":"source","source":"tone:0.5:94"})", 400, "the frequency must be a number of Hz from 1 to 22000"},
        {R"({"action":"source","source":"tone:22001:94"})", 400, "from 1 to 22000"},
        {R"({"action":"source","source":"tone:1000"})", 400, "from 1 to 22000"},
        {R"({"action":"source","source":"tone:1000:181"})", 400, "the level must be a number of dB from -20 to 180"},
        {R"({"action":"source","source":"tone:1000:nan"})", 400, "the level must be"},
        {R"({"action":"source","source":"noise:pink:-21"})", 400, "the level must be"},
        {R"({"action":"source","source":"noise:pink"})", 400, "the level must be"},
        {R"({"action":"source","source":"noise:brown:60"})", 400, "noise is pink or white"},
        {R"({"action":"source","source":"scene:beach"})", 400, "has no scene"},
        {R"({"action":"source","source":"calibrator:100"})", 400, "94 or 114"},
        {R"({"action":"source","source":"silence:x"})", 400, "not a source the page can choose"},
        {R"({"action":"source","source":"alsa:default"})", 400, "not a source the page can choose"},
        {R"({"action":"source","source":"wav:/etc/passwd"})", 400, "from \\\\Sources only"},
        {R"({"action":"source","source":"wav:\\Sources\\..\\..\\outside.wav"})", 400, "leave the device root"},
        {R"({"action":"source","source":"wav:\\Sources\\missing.wav"})", 400, "no such file"},
        {R"({"action":"source","source":"wav:\\Sources\\street.tvk"})", 400, "not a recording the jacket can play"},
        {R"({"action":"attach"})", 409, "cannot attach now"},  // already attached
        {"{\"action\":", 400, "expected"},
    };
    for (const Case& c : cases) {
        auto r = PostJson("/api/jacket", c.body);
        ASSERT_TRUE(r) << c.body;
        EXPECT_EQ(r->status, c.status) << c.body << " -> " << r->body;
        EXPECT_TRUE(r->body.find(c.message) != std::string::npos) << c.body << " -> " << r->body;
        // One sentence, not a list of every form.
        EXPECT_EQ(r->body.find("scene:NAME"), std::string::npos) << r->body;
    }
    // None of the bad forms reached the jacket.
    for (const std::string& a : jacket.Actions())
        EXPECT_EQ(a.rfind("source", 0), std::string::npos) << a;
    EXPECT_EQ(jacket.State().source, "scene:street");
    EXPECT_TRUE(jacket.State().attached);
}

}  // namespace
