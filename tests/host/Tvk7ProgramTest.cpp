// Runs tvk7 itself, as a user would: the exit status, what it printed and
// what it left behind are each checked.
#include "platform/gdi/PngFile.h"
#include "platform/gdi/Surface.h"
#include "tests/support/AlsaConfig.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;

std::string Script(const char* name) { return std::string(TVK_TEST_DIR) + "/scripts/" + name; }

class Tvk7Program : public ::testing::Test {
protected:
    // tvk7 with these arguments, in the scratch folder.
    ProgramResult Run(const std::string& args)
    {
        return RunProgram("cd '" + dir.path().string() + "' && " TVK7, args, dir.path());
    }
    // Headless, the jacket absent unless the script brings it, under a script.
    ProgramResult Play(const char* script)
    {
        return Run("--ui headless --pace fast --jacket none --root '" + root.string() + "' --script '" +
                   Script(script) + "'");
    }

    TempDir dir;
    std::filesystem::path root = dir.path() / "root";
};

TEST_F(Tvk7Program, AMistakeOnTheCommandLineIsOneLineWithAHintAndExitsTwo)
{
    const struct {
        const char* args;
        const char* err;  // the whole of stderr
    } cases[] = {
        {"--frobnicate", "tvk7: unknown option --frobnicate\n"},
        {"--ui tv", "tvk7: --ui must be web or headless, not tv\n"},
        // An option never takes the next option as its value.
        {"--script --ui headless", "tvk7: --script needs a value\n"},
        {"--mqtt-every 150ms", "tvk7: --mqtt-every must be a period of whole tenths, 100ms to 3600s, not 150ms\n"},
        {"--mqtt-queue 0", "tvk7: --mqtt-queue must be a number of MB from 1 to 100000, not 0\n"},
        // A password on the command line is refused and not repeated.
        {"--mqtt mqtt://meter:hunter2@127.0.0.1/site",
         "tvk7: --mqtt: holds a password: give it in a file (--mqtt-password-file) or TVK7_MQTT_PASSWORD\n"},
        {"--mqtt mqtts://127.0.0.1/site", "tvk7: --mqtt mqtts:// needs --mqtt-ca FILE, the CA certificates to trust\n"},
        {"--meter-id north-1", "tvk7: --meter-id needs --mqtt\n"},
        {"--mqtt mqtt://127.0.0.1/site --meter-id a/b",
         "tvk7: --meter-id must be one topic level (no /, + or #, at most 128 bytes), not a/b\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        ProgramResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, std::string(c.err) + "Try 'tvk7 --help' for more information.\n");
        EXPECT_THAT(r.out, IsEmpty());
    }
    EXPECT_FALSE(std::filesystem::exists(root));
}

TEST_F(Tvk7Program, HelpNamesEveryOptionSourceAndCommand)
{
    ProgramResult r = Run("--help");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_THAT(r.err, IsEmpty());
    for (const char* words : {"--max-viewers N", "Jacket sources:", "calibrator:94", "alsa:DEVICE[:CHANNEL]",
                              "--list-devices", "Script commands", "snapshot FILE.png", "Exit status"})
        EXPECT_THAT(r.out, HasSubstr(words));
}

TEST_F(Tvk7Program, ListsTheAlsaCaptureDevicesWithTheirRatesAndChannels)
{
    AlsaConfig config;
    AlsaConfig::Device mono;
    mono.name = "usbmic";
    mono.rate = 48000;
    config.AddDevice(mono, 0, 1000.0, 0.25);
    AlsaConfig::Device four;
    four.name = "interface";
    four.rate = 96000;
    four.format = "S24_3LE";
    four.channels = 4;
    config.AddDevice(four, 0, 1000.0, 0.25);
    config.Apply();
    ProgramResult r = Run("--list-devices");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.err, IsEmpty());
    EXPECT_THAT(r.out,
                MatchesRegex("alsa:usbmic +48000 Hz +1 channel +test capture usbmic\n"
                             "alsa:interface +96000 Hz +4 channels +test capture interface\n"));
    // The meter starts on one of them, at its own rate, and on a channel of the other.
    for (const char* source : {"alsa:usbmic", "alsa:interface:3"}) {
        r = Run(std::string("--ui headless --pace fast --jacket ") + source + " --root '" + root.string() +
                "' --script '" + Script("quit.script") + "'");
        EXPECT_EQ(r.exitCode, 0) << source << ": " << r.err;
    }
    r = Run("--ui headless --jacket alsa:interface:4 --root '" + root.string() + "'");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.err, HasSubstr("alsa:interface: has 4 channels, no channel 4"));
}

TEST_F(Tvk7Program, VersionIsOneLine)
{
    ProgramResult r = Run("--version");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_THAT(r.out, MatchesRegex("tvk7 \\(TVK-7 for Linux\\) [0-9]+\\.[0-9]+\\.[0-9]+\n"));
    EXPECT_THAT(r.err, IsEmpty());
}

TEST_F(Tvk7Program, ANewRootIsMadeWithTheDevicesFoldersAndSaidSo)
{
    ProgramResult r = Play("quit.script");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("tvk7: made the device root " + root.string() + "\n"));
    EXPECT_TRUE(std::filesystem::is_directory(root / "My Documents"));
    EXPECT_TRUE(std::filesystem::is_directory(root / "Program Files" / "TVK-7"));
    // A root that is there already is used as it is, and nothing is said.
    r = Play("quit.script");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.err, Not(HasSubstr("made the device root")));
}

TEST_F(Tvk7Program, AScriptThatDoesNotParseNamesItsLineAndNothingRuns)
{
    ProgramResult r = Play("bad.script");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "tvk7: " + Script("bad.script") + ":2: unknown command \"tapp\"\n");
    EXPECT_FALSE(std::filesystem::exists(root)) << "the script is read before anything is made";
}

TEST_F(Tvk7Program, ADisabledMenuItemStopsTheScriptNamingItsLineAndEndsTheRun)
{
    // Calibrate is there, and disabled once the script has started a test.
    ProgramResult r = Play("disabled.script");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_THAT(r.err,
                HasSubstr("tvk7: " + Script("disabled.script") + ":7: menu Calibrate: \"Calibrate\" is disabled\n"));
}

// The meter's menus and dialogs under a script: a held jacket hands out an
// exact number of chunks, so the screens are the same on every run.
TEST_F(Tvk7Program, AHeadlessScriptDrivesTheMenusAndDialogsAndItsScreensMatchTheirGoldens)
{
    ProgramResult r = Play("smoke.script");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* name : {"smoke-file-menu", "smoke-about", "smoke-calibrate", "smoke-end"}) {
        SCOPED_TRACE(name);
        std::string error;
        std::shared_ptr<Surface> shot = PngFile::Read(dir.path() / (std::string(name) + ".png"), &error);
        ASSERT_TRUE(shot) << error;
        EXPECT_TRUE(MatchesGolden(*shot, name));
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(root / "My Documents" / "first run.tvk")) << "Save As wrote it";
}

// A second meter on a root in use refuses to start, naming the first, and
// touches nothing of it: the first's data file is not taken for an unsaved
// measurement. Once the first has ended, the root is free again.
TEST_F(Tvk7Program, ASecondMeterOnTheSameRootRefusesToStartNamingTheFirst)
{
    std::filesystem::create_directories(root);
    const auto longRun = dir.path() / "long.script", shortRun = dir.path() / "short.script";
    std::ofstream(longRun) << "wait 60000\nquit\n";
    std::ofstream(shortRun) << "wait 100\nquit\n";
    const std::string meter =
        std::string(TVK7) + " --ui headless --jacket none --root '" + root.string() + "' --script ";
    const auto lock = root / ".tvk7.lock";
    const auto shell = dir.path() / "two-meters.sh";
    std::ofstream(shell) << "cd '" << dir.path().string() << "'\n"
                         << meter << "'" << longRun.string() << "' 2>first.err & first=$!\n"
                         << "while [ ! -s '" << lock.string() << "' ]; do sleep 0.05; done\n"
                         << meter << "'" << shortRun.string() << "' 2>second.err; echo $? >second.code\n"
                         << "echo $first >first.pid\n"
                         << "kill -TERM $first; wait $first; echo $? >first.code\n";
    ProgramResult r = RunProgram("sh", "'" + shell.string() + "'", dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto line = [&](const char* name) {
        std::string text = Slurp(dir.path() / name);
        return text.substr(0, text.find('\n'));
    };
    EXPECT_EQ(line("second.code"), "1");
    EXPECT_EQ(Slurp(dir.path() / "second.err"),
              "tvk7: --root " + root.string() + ": another meter is running on this root (pid " + line("first.pid") +
                  ")\n");
    EXPECT_EQ(line("first.code"), "0") << Slurp(dir.path() / "first.err");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        EXPECT_THAT(entry.path().filename().string(), Not(HasSubstr("Unsaved"))) << entry.path();

    // The lock went with the first meter, its file left behind.
    ProgramResult again =
        Run("--ui headless --jacket none --root '" + root.string() + "' --script '" + shortRun.string() + "'");
    EXPECT_EQ(again.exitCode, 0) << again.err;
}

// A meter's start removes what an earlier one left when it did not end
// cleanly, says so, and keeps every other file.
TEST_F(Tvk7Program, TheStartRemovesTheLeftoversOfACrash)
{
    const std::filesystem::path upload = root / "Sources" / ".upload-Ab12Cd.wav";
    const std::filesystem::path copy = root / "My Documents" / "m.tvk.new";
    const std::filesystem::path kept = root / "My Documents" / "m.tvk";
    for (const auto& p : {upload, copy, kept}) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << "left";
    }
    ProgramResult r = Play("quit.script");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(upload));
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_THAT(r.err, HasSubstr("tvk7: removed " + upload.string() + ", left by a meter that did not end cleanly\n"));
    EXPECT_THAT(r.err, HasSubstr("tvk7: removed " + copy.string() + ", left by a meter that did not end cleanly\n"));
}

}  // namespace
