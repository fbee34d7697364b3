/*
 * Plays short scripts against the demo program and looks at what they left behind. Play parses the
 * source, sets up the application, hands the commands to a ScriptPlayer and runs the message loop
 * until the script or a failed command ends it. The tests then read the player's count and error,
 * a snapshot file, or what a jacket hook recorded.
 */
#include "tests/host/DemoProgramTest.h"

#include "tests/ui/demo/DemoApp.h"

#include "host/ScriptPlayer.h"
#include "platform/gdi/PngFile.h"
#include "platform/kernel/DeviceFileSystem.h"

#include <filesystem>

namespace {

class Player : public DemoProgramTest {
protected:
    Player() : DemoProgramTest("ui-script") {}
    // Runs the demo program under a script until it ends.
    void Play(const std::string& source, ScriptPlayer::JacketHook jacket = nullptr)
    {
        // The order matters: the script is parsed before any window exists, and the player starts
        // before Run, which does not return until the program ends. A script therefore has to end
        // in quit or in a failure.
        std::string error;
        auto commands = ParseScript(source, &error);
        ASSERT_TRUE(commands) << error;
        ASSERT_TRUE(m_app.InitApplication());
        ASSERT_TRUE(m_app.InitInstance());
        m_player = std::make_unique<ScriptPlayer>(std::move(*commands), "demo.script", m_queue, std::move(jacket));
        m_player->Start();
        m_app.Run();
        m_player->Stop();
    }
    // Kept after Play returns so that the tests can ask for its result.
    std::unique_ptr<ScriptPlayer> m_player;
};

TEST_F(Player, DrivesTheProgramAndQuits)
{
    std::string shot = (m_dir / "menu.png").string();
    Play("tap 20 614\nsnapshot " + shot + "\ntap 240 300\nmenu Start\nmenu File/Ask\nkey escape\nquit\n");
    EXPECT_FALSE(m_player->Failed()) << m_player->Error();
    // The script has seven commands, and quit is counted too.
    EXPECT_EQ(m_player->Played(), 7);
    std::string error;
    auto image = PngFile::Read(shot, &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->Width(), 480);
    EXPECT_EQ(image->Height(), 640);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);  // quit closed the frame
}

TEST_F(Player, AFailedCommandNamesItsLineAndEndsTheProgram)
{
    Play("wait 10\nmenu Stop\ntap 1 1\n");
    ASSERT_TRUE(m_player->Failed());
    // rfind with position 0 matches at the start alone, so this is a prefix test: script name,
    // line counted from 1, then the command.
    EXPECT_EQ(m_player->Error().rfind("demo.script:2: menu Stop: ", 0), 0u) << m_player->Error();
    EXPECT_NE(m_player->Error().find("disabled"), std::string::npos);
    // The wait and the failed menu command count; the tap after them is not played.
    EXPECT_EQ(m_player->Played(), 2);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

TEST_F(Player, JacketCommandsGoToTheHookOrFail)
{
    std::vector<std::string> actions;
    // The hook gets the rest of the line after the word jacket, with its arguments unsplit.
    Play("jacket attach\njacket source tone:1000:94\nquit\n", [&](const std::string& a, std::string*) {
        actions.push_back(a);
        return true;
    });
    EXPECT_FALSE(m_player->Failed()) << m_player->Error();
    EXPECT_EQ(actions, (std::vector<std::string>{"attach", "source tone:1000:94"}));
}

TEST_F(Player, JacketCommandsWithoutAJacketFail)
{
    // Play's default hook is null, so the command has nowhere to go and the quit after it is not
    // reached.
    Play("jacket detach\nquit\n");
    ASSERT_TRUE(m_player->Failed());
    EXPECT_EQ(m_player->Error().rfind("demo.script:1: jacket detach: ", 0), 0u) << m_player->Error();
}

TEST_F(Player, TextAndKeysReachTheFocusedEdit)
{
    // Settings opens with the name field focused and selected: typing
    // replaces it. The jacket hook serves as a probe once the dialog closed.
    std::string seen;
    Play("menu File/Settings...\ntext Zoë\nkey enter\njacket attach\nquit\n", [&](const std::string&, std::string*) {
        // Read while the program still runs, after enter has closed the dialog and before quit
        // closes the view.
        seen = m_app.View()->name;
        return true;
    });
    EXPECT_FALSE(m_player->Failed()) << m_player->Error();
    EXPECT_EQ(seen, "Zoë");
}

}  // namespace
