// The script's jacket commands that hold the jacket and release chunks.
#include "tests/host/DemoProgramTest.h"

#include "tests/ui/demo/DemoApp.h"

#include "host/JacketHost.h"
#include "host/ScriptCommand.h"
#include "host/ScriptPlayer.h"
#include "platform/kernel/DeviceFileSystem.h"

#include <filesystem>
#include <thread>

namespace {

TEST(JacketScript, HoldReleaseAndResumeParse)
{
    std::string error;
    // Runs of blanks between the words are reduced to one, so "jacket  release   7" reaches the
    // hook as "release 7" and the receiver has a single form to recognise.
    auto s = ParseScript("jacket hold\njacket release 20\njacket  release   7\njacket resume\n", &error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->size(), 4u);
    EXPECT_EQ((*s)[0].text, "hold");
    EXPECT_EQ((*s)[1].text, "release 20");
    EXPECT_EQ((*s)[2].text, "release 7");
    EXPECT_EQ((*s)[3].text, "resume");
}

TEST(JacketScript, AReleaseNeedsAPlainCountOfChunks)
{
    // Zero, a sign, a hex prefix, a suffix and a second number are all refused, as is 86400001,
    // the first count above the limit.
    for (const char* line : {"jacket release\n", "jacket release 0\n", "jacket release -3\n", "jacket release 0x10\n",
                             "jacket release 5s\n", "jacket release 1 2\n", "jacket release 86400001\n"}) {
        std::string error;
        EXPECT_FALSE(ParseScript(line, &error)) << line;
        EXPECT_EQ(error.rfind("1: jacket release needs a number of chunks from 1 to 86400000", 0), 0u) << error;
    }
    // These two actions take no argument; an extra word gives the general message listing the
    // forms instead of the one about counts.
    for (const char* line : {"jacket hold 3\n", "jacket resume now\n"}) {
        std::string error;
        EXPECT_FALSE(ParseScript(line, &error)) << line;
        EXPECT_NE(error.find("hold, release N or resume"), std::string::npos) << error;
    }
}

TEST(JacketScript, TheHostHoldsReleasesAndResumesTheJacket)
{
    std::string error;
    auto host = JacketHost::Create("silence", "fast", "", error);
    ASSERT_TRUE(host) << error;
    // A new jacket is not held, and chunks can be released only while it is.
    EXPECT_FALSE(host->Apply("release 1", &error));
    EXPECT_NE(error.find("not held"), std::string::npos) << error;
    EXPECT_TRUE(host->Apply("hold", &error));
    EXPECT_TRUE(host->jacket().IsHeld());
    EXPECT_TRUE(host->Apply("resume", &error));
    EXPECT_FALSE(host->jacket().IsHeld());
    // The jacket is no longer held at this point, yet the complaint is about the action: the host
    // checks the count's form itself, before it looks at the held state.
    EXPECT_FALSE(host->Apply("release zero", &error));
    EXPECT_NE(error.find("unknown jacket action"), std::string::npos) << error;
}

class JacketScriptPlayer : public DemoProgramTest {
protected:
    JacketScriptPlayer() : DemoProgramTest("jacket-script") {}
};

// The window system stands still while the meter takes released chunks,
// so that the view gets them all at one tick.
TEST_F(JacketScriptPlayer, AReleaseRunsOnTheUserInterfaceThreadAndOthersDoNot)
{
    std::vector<std::pair<std::string, bool>> calls;
    // The test's own thread calls m_app.Run() below, which makes it the user interface thread to
    // compare with.
    const std::thread::id ui = std::this_thread::get_id();
    std::string error;
    auto commands = ParseScript("jacket hold\njacket release 3\njacket resume\nquit\n", &error);
    ASSERT_TRUE(commands) << error;
    ASSERT_TRUE(m_app.InitApplication());
    ASSERT_TRUE(m_app.InitInstance());
    // The hook stands in for a JacketHost. It runs on the player's thread for hold and resume but
    // on this one for release, and notes which; the list is read only after Stop().
    ScriptPlayer player(std::move(*commands), "held.script", m_queue, [&](const std::string& a, std::string*) {
        calls.emplace_back(a, std::this_thread::get_id() == ui);
        return true;
    });
    player.Start();
    m_app.Run();
    player.Stop();
    EXPECT_FALSE(player.Failed()) << player.Error();
    EXPECT_EQ(calls,
              (std::vector<std::pair<std::string, bool>>{{"hold", false}, {"release 3", true}, {"resume", false}}));
}

TEST_F(JacketScriptPlayer, AFailedReleaseNamesItsLine)
{
    std::string error;
    auto commands = ParseScript("jacket hold\njacket release 3\nquit\n", &error);
    ASSERT_TRUE(commands) << error;
    ASSERT_TRUE(m_app.InitApplication());
    ASSERT_TRUE(m_app.InitInstance());
    ScriptPlayer player(std::move(*commands), "held.script", m_queue, [](const std::string& a, std::string* why) {
        *why = "the meter is not reading";
        return a == "hold";
    });
    player.Start();
    m_app.Run();
    player.Stop();
    // The player puts the script name, the line and the command in front of the hook's reason,
    // which has to come back from the user interface thread, where the release ran.
    EXPECT_EQ(player.Error(), "held.script:2: jacket release 3: the meter is not reading");
}

}  // namespace
