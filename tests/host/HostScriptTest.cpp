/*
 * Tests the two text parsers of the host: command line options into HostOptions, and script source
 * into a list of ScriptCommand. Each parser returns a value that tests false on failure and then
 * explains itself through the error string. Good input is checked field by field, while tables of
 * bad input check that the message names the offending option or the script line.
 */
#include "host/HostOptions.h"
#include "host/ScriptCommand.h"
#include "platform/ui/Messages.h"

#include <gtest/gtest.h>

namespace {

TEST(HostOptions, DefaultsAndEveryOption)
{
    std::string error;
    auto o = HostOptions::Parse({}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->ui, "web");
    EXPECT_EQ(o->listen, "127.0.0.1:8077");
    EXPECT_EQ(o->jacket, "scene:street");
    EXPECT_EQ(o->pace, "realtime");
    // Values are given in both accepted forms, as the next argument and after an equals sign.
    o = HostOptions::Parse({"--root", "/tmp/r", "--ui", "headless", "--listen=0.0.0.0:9000", "--script", "s.txt",
                            "--jacket", "none", "--pace", "fast", "--jacket-trace", "t.log"},
                           &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->root, "/tmp/r");
    EXPECT_EQ(o->ui, "headless");
    EXPECT_EQ(o->listen, "0.0.0.0:9000");
    EXPECT_EQ(o->script, "s.txt");
    EXPECT_EQ(o->jacket, "none");
    EXPECT_EQ(o->pace, "fast");
    EXPECT_EQ(o->jacketTrace, "t.log");
}

TEST(HostOptions, APortAloneIsLoopbackAndHelpAndVersionAreFlags)
{
    std::string error;
    auto o = HostOptions::Parse({"--listen", "9000", "--version", "--help", "--max-viewers=20", "--max-upload", "2.5"},
                                &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->listen, "127.0.0.1:9000");
    EXPECT_TRUE(o->version);
    EXPECT_TRUE(o->help);
    EXPECT_EQ(o->maxViewers, 20u);
    // The size is given in units of 1024 * 1024 bytes and may have a fraction: 2.5 * 1048576 =
    // 2621440.
    EXPECT_EQ(o->maxUpload, 2621440u);
    // Every option the parser knows is explained in the help.
    const std::string help = HostOptions::Help();
    // The blank after "--jacket" matters: without it the entry would be satisfied by
    // "--jacket-trace" or "--jacket-rate" alone.
    for (const char* option :
         {"--root", "--ui", "--listen", "--token", "--script", "--jacket ", "--pace", "--jacket-trace",
          "--max-client-connections", "--max-viewers", "--input-rate", "--jacket-rate", "--max-upload", "--version",
          "scene:", "calibrator:94", "snapshot FILE.png"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(HostOptions, BadArgumentsAreNamed)
{
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // A following option is not swallowed as a value, so "--script --pace fast" reports --script.
    // Numbers must be plain decimals, which rules out 0x10 and 1e3, and a jacket rate of 0 is
    // refused too. A lone 70000 is read as a port and is above the limit of 65535.
    const Case cases[] = {
        {{"--ui", "tv"}, "--ui"},
        {{"--pace", "slow"}, "--pace"},
        {{"--listen", "localhost"}, "--listen"},
        {{"--listen", "host:99999"}, "port"},
        {{"--root"}, "--root needs a value"},
        {{"--frobnicate"}, "unknown option"},
        {{"--script="}, "--script needs a value"},
        {{"--script", "--pace", "fast"}, "--script needs a value"},
        {{"--max-viewers", "0x10"}, "--max-viewers must be a number"},
        {{"--input-rate", "1e3"}, "--input-rate must be a number"},
        {{"--jacket-rate", "0"}, "--jacket-rate must be a number"},
        {{"--listen", "70000"}, "port"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(HostOptions::Parse(c.args, &error)) << c.mentions;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST(Script, EveryCommandParses)
{
    std::string error;
    auto s = ParseScript("# comment\n\n"
                         "tap 10 20\ndown 0 0\nup 479 639\ndbl 5 6\n"
                         "key up\nkey down\nkey 0xC1\nkey ctrl+N\nkey enter\n"
                         "text Hello world\nmenu File/Save As\nmenu  Job/Area \nwait 250\nsnapshot out.png\n"
                         "jacket attach\njacket source tone:1000:94\nquit\n",
                         &error);
    ASSERT_TRUE(s) << error;
    // The comment and the blank line yield no command, leaving 17.
    ASSERT_EQ(s->size(), 17u);
    using K = ScriptCommand::Kind;
    EXPECT_EQ((*s)[0].kind, K::Tap);
    EXPECT_EQ((*s)[0].line, 3);
    EXPECT_EQ((*s)[0].x, 10);
    EXPECT_EQ((*s)[0].y, 20);
    EXPECT_EQ((*s)[3].kind, K::DoubleTap);
    EXPECT_EQ((*s)[4].key, VK_UP);
    EXPECT_EQ((*s)[5].key, VK_DOWN);
    EXPECT_EQ((*s)[6].key, 0xC1u);
    EXPECT_EQ((*s)[7].key, unsigned('N'));
    EXPECT_TRUE((*s)[7].ctrl);
    EXPECT_EQ((*s)[8].key, VK_RETURN);
    EXPECT_EQ((*s)[9].text, "Hello world");
    EXPECT_EQ((*s)[10].text, "File/Save As");
    // Blanks before the menu path are dropped, but the one at its end is kept as part of the text.
    EXPECT_EQ((*s)[11].text, "Job/Area ");
    EXPECT_EQ((*s)[12].waitMs, 250);
    EXPECT_EQ((*s)[13].text, "out.png");
    EXPECT_EQ((*s)[15].text, "source tone:1000:94");
    EXPECT_EQ((*s)[16].kind, K::Quit);
}

TEST(Script, ErrorsNameTheLine)
{
    struct Case {
        const char* source;
        const char* error;
    };
    const Case cases[] = {
        {"tap 1 2\ntapp 3 4\n", "2: unknown command \"tapp\""},
        {"tap 480 10\n", "1: tap needs X Y"},
        {"tap -1 10\n", "1: tap needs X Y"},
        {"tap 1\n", "1: tap needs X Y"},
        {"\n\nkey sideways\n", "3: unknown key"},
        {"wait soon\n", "1: wait needs"},
        {"wait -5\n", "1: wait needs"},
        {"snapshot\n", "1: snapshot needs"},
        {"jacket explode\n", "1: jacket needs"},
        {"jacket source\n", "1: jacket needs"},
        {"text\n", "1: text needs"},
        {"menu\n", "1: menu needs"},
        {"quit now\n", "1: quit takes nothing"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseScript(c.source, &error)) << c.source;
        // Searching backwards from position 0 can match only at the start, so the message must
        // begin with the expected text but may go on after it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.source << " gave " << error;
    }
}

}  // namespace
