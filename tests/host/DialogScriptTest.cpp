// The script commands that drive dialogs as a user would: `click ID`
// presses a button of the dialog or message box in front, `set ID TEXT`
// replaces the text of one of its edit fields; an id that is not there to
// act on stops the script with an error naming the line.

#include "tests/host/DemoProgramTest.h"

#include "tests/ui/demo/DemoApp.h"
#include "tests/ui/demo/DemoResources.h"
#include "tests/ui/demo/DemoView.h"

#include "host/ScriptPlayer.h"
#include "platform/kernel/DeviceFileSystem.h"

#include <filesystem>
#include <unistd.h>

namespace {

TEST(DialogScript, ClickAndSetParse)
{
    std::string error;
    auto s = ParseScript("click 1\nset 1100 Zoë Smith\nset 1101\nset 1101  two blanks\nclick 65535\n", &error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->size(), 5u);
    const struct {
        ScriptCommand::Kind kind;
        int id;
        const char* text;
    } want[] = {{ScriptCommand::Kind::Click, 1, ""},
                {ScriptCommand::Kind::Set, 1100, "Zoë Smith"},
                {ScriptCommand::Kind::Set, 1101, ""},
                {ScriptCommand::Kind::Set, 1101, " two blanks"},
                {ScriptCommand::Kind::Click, 65535, ""}};
    for (std::size_t i = 0; i < s->size(); ++i) {
        EXPECT_EQ((*s)[i].kind, want[i].kind) << i;
        EXPECT_EQ((*s)[i].id, want[i].id) << i;
        EXPECT_EQ((*s)[i].text, want[i].text) << i;
        EXPECT_EQ((*s)[i].line, int(i) + 1);
    }
}

TEST(DialogScript, BadIdsAreRefusedNamingTheLine)
{
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"click\n", "1: click needs a control id from 0 to 65535, got \"\""},
        {"wait 1\nclick OK\n", "2: click needs a control id from 0 to 65535, got \"OK\""},
        {"click 1 2\n", "1: click takes one control id, got \"1 2\""},
        {"click -1\n", "1: click needs a control id from 0 to 65535, got \"-1\""},
        {"click 65536\n", "1: click needs a control id from 0 to 65535, got \"65536\""},
        {"click 0x10\n", "1: click needs a control id from 0 to 65535, got \"0x10\""},
        {"set\n", "1: set needs a control id from 0 to 65535 and the text, got \"\""},
        {"set name Zoë\n", "1: set needs a control id from 0 to 65535 and the text, got \"name Zoë\""},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseScript(c.source, &error)) << c.source;
        EXPECT_EQ(error, c.error) << c.source;
    }
}

class DialogPlayer : public DemoProgramTest {
protected:
    DialogPlayer() : DemoProgramTest("dialog-script") {}
    // Runs the demo program under a script until it ends; the jacket hook
    // serves as a probe of the view's state at that line.
    void Play(const std::string& source)
    {
        std::string error;
        auto commands = ParseScript(source, &error);
        ASSERT_TRUE(commands) << error;
        ASSERT_TRUE(m_app.InitApplication());
        ASSERT_TRUE(m_app.InitInstance());
        m_player = std::make_unique<ScriptPlayer>(std::move(*commands), "demo.script", m_queue,
                                                  [this](const std::string& probe, std::string*) {
                                                      m_probes.push_back(probe);
                                                      m_answers.push_back(m_app.View()->lastAnswer);
                                                      return true;
                                                  });
        m_player->Start();
        m_app.Run();
        m_player->Stop();
    }
    std::unique_ptr<ScriptPlayer> m_player;
    std::vector<std::string> m_probes;
    std::vector<int> m_answers;
};

TEST_F(DialogPlayer, TheSettingsTakenAreTheOnesSetAndClicked)
{
    demo::DemoView* view = nullptr;
    std::string name, place;
    int mode = -1, count = -1;
    INT_PTR result = 0;
    // The probe runs on the player's thread once the dialog has closed.
    std::string error;
    auto commands = ParseScript("menu File/Settings...\nset 1100 Zoë\nset 1101 Lab 2\nset 1120 7\nclick 1112\n"
                                "click 1\njacket attach\nquit\n",
                                &error);
    ASSERT_TRUE(commands) << error;
    ASSERT_TRUE(m_app.InitApplication());
    ASSERT_TRUE(m_app.InitInstance());
    m_player = std::make_unique<ScriptPlayer>(std::move(*commands), "demo.script", m_queue,
                                              [&](const std::string&, std::string*) {
                                                  view = m_app.View();
                                                  name = view->name;
                                                  place = view->place;
                                                  mode = view->mode;
                                                  count = view->count;
                                                  result = view->lastSettings;
                                                  return true;
                                              });
    m_player->Start();
    m_app.Run();
    m_player->Stop();
    EXPECT_FALSE(m_player->Failed()) << m_player->Error();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(name, "Zoë");
    EXPECT_EQ(place, "Lab 2");
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(count, 7);
}

TEST_F(DialogPlayer, ClickOnAMessageBoxButtonGivesItsAnswer)
{
    Play("menu File/Ask\nclick 6\njacket attach\nmenu File/Ask\nclick 7\njacket attach\nmenu File/Ask\nclick 2\n"
         "jacket attach\nquit\n");
    EXPECT_FALSE(m_player->Failed()) << m_player->Error();
    EXPECT_EQ(m_answers, (std::vector<int>{IDYES, IDNO, IDCANCEL}));
}

// Refusals with a dialog open are tried on the meter itself (tests/app):
// the demo's view does not outlive a program closed under its dialog.
TEST_F(DialogPlayer, AClickWithNoDialogOpenStopsTheScriptNamingTheLine)
{
    Play("wait 1\nclick 1\nquit\n");
    ASSERT_TRUE(m_player->Failed());
    EXPECT_EQ(m_player->Error(), "demo.script:2: click 1: no dialog or message box is open");
    EXPECT_EQ(m_player->Played(), 2);
    EXPECT_EQ(AfxGetMainWnd(), nullptr) << "the failed script ends the program";
}

}  // namespace
