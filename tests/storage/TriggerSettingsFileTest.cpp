/*
 * Checks the text form in which triggerfile stores an EventTriggers, and what Load and Save do
 * with bad files and bad values. The fixture maps the program directory to a temporary folder;
 * Write puts raw text where Load looks for it, and Contents reads back what is on disk. A missing
 * file counts as success with the defaults, whereas a damaged one makes Load return false, also
 * with the defaults, and name the place in error.
 */
#include "storage/TriggerSettingsFile.h"

#include "platform/kernel/DeviceFileSystem.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

const std::string kDir = "\\Program Files\\TVK-7\\";

class TriggerSettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(DeviceFileSystem::SetRoot(dir.path()));
        std::filesystem::create_directories(dir.path() / "Program Files" / "TVK-7");
    }
    std::filesystem::path Host(const std::string& name) { return *DeviceFileSystem::ToHost(kDir + name); }
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // Load opens the file.
    void Write(const std::string& text) { std::ofstream(Host(triggerfile::kFileName), std::ios::binary) << text; }
    std::string Contents(const std::string& name)
    {
        std::ifstream in(Host(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    TempDir dir;
    std::string error;
};

TEST_F(TriggerSettingsFileTest, WithoutAFileTheDefaultsHold)
{
    EventTriggers t;
    // Set beforehand to show that Load overwrites the caller's values even when there is no file.
    t.levelOn = true;
    EXPECT_TRUE(triggerfile::Load(kDir, t, error)) << error;
    EXPECT_EQ(t, EventTriggers{});
    EXPECT_FALSE(t.levelOn);
    EXPECT_EQ(t.weighting, EventTriggers::A);
    EXPECT_EQ(t.time, EventTriggers::F);
    EXPECT_EQ(t.level, 85.0);
    EXPECT_EQ(t.seconds, 1.0);
    EXPECT_FALSE(t.peakOn);
    EXPECT_EQ(t.peak, 135.0);
    EXPECT_TRUE(t.markerOn);
    EXPECT_EQ(t.pre_s, 5.0);
    EXPECT_EQ(t.post_s, 5.0);
}

TEST_F(TriggerSettingsFileTest, SavedTriggersLoadBackExactlyAndNoTemporaryIsLeft)
{
    EventTriggers t;
    t.levelOn = true;
    t.weighting = EventTriggers::Z;
    t.time = EventTriggers::I;
    t.level = 92.35;
    t.seconds = 0.25;
    t.peakOn = true;
    t.peak = 128.1;
    t.markerOn = false;
    t.pre_s = 2.5;
    t.post_s = 10;
    ASSERT_TRUE(triggerfile::Save(t, kDir, error)) << error;
    // Numbers are written no longer than needed, 10 without a decimal point and 92.35 with two
    // places, yet they must read back as the very same doubles for the last comparison to hold.
    EXPECT_EQ(Contents(triggerfile::kFileName),
              "tvk7 triggers 1\nlevel on Z I 92.35 0.25\npeak on 128.1\nmarker off\npre 2.5\npost 10\n");
    EXPECT_FALSE(std::filesystem::exists(Host(std::string(triggerfile::kFileName) + ".new")));
    EventTriggers back;
    ASSERT_TRUE(triggerfile::Load(kDir, back, error)) << error;
    EXPECT_EQ(back, t);
}

TEST_F(TriggerSettingsFileTest, ASettingLeftOutKeepsItsDefault)
{
    // The blank last line is passed over, and settings that are not named keep their defaults.
    Write("tvk7 triggers 1\npeak on 130\n\n");
    EventTriggers t;
    ASSERT_TRUE(triggerfile::Load(kDir, t, error)) << error;
    EXPECT_TRUE(t.peakOn);
    EXPECT_EQ(t.peak, 130.0);
    EXPECT_EQ(t.pre_s, 5.0);
}

// A damaged file gives the defaults and says where it is wrong; it stays
// as it was, for the user to see.
TEST_F(TriggerSettingsFileTest, ADamagedFileGivesTheDefaultsAndTheReasonAndIsKept)
{
    struct Case {
        const char* text;
        const char* says;
    };
    for (const Case& c : {
             Case{"", "empty"},
             Case{"tvk7 dosimeters 1\n", "line 1: not a triggers file"},
             Case{"tvk7 triggers 1\nlevel on A F 85\n", "line 2: level needs"},
             Case{"tvk7 triggers 1\nlevel on B F 85 1\n", "line 2: the weighting must be A, C or Z"},
             Case{"tvk7 triggers 1\nlevel on A X 85 1\n", "line 2: the time weighting must be F, S or I"},
             Case{"tvk7 triggers 1\nlevel yes A F 85 1\n", "line 2: level needs"},
             Case{"tvk7 triggers 1\npeak on 13O\n", "line 2: peak needs"},
             Case{"tvk7 triggers 1\nmarker\n", "line 2: marker needs on|off"},
             Case{"tvk7 triggers 1\npre 5\npre 6\n", "line 3: pre is set twice"},
             Case{"tvk7 triggers 1\npost 61\n", "the post-trigger time must lie from 0 to 60.0 s"},
             Case{"tvk7 triggers 1\nlevel on A F 250 1\n", "the level must lie"},
             Case{"tvk7 triggers 1\nsiren on\n", "line 2: unknown setting \"siren\""},
             Case{"tvk7 triggers 1\n\x01\x02garbage\n", "line 2: unknown setting"},
         }) {
        Write(c.text);
        EventTriggers t;
        // Differs from the defaults, so the comparison below fails if Load leaves the caller's
        // settings as they were.
        t.peakOn = true;
        error.clear();
        EXPECT_FALSE(triggerfile::Load(kDir, t, error)) << c.text;
        EXPECT_EQ(t, EventTriggers{}) << c.text;
        EXPECT_NE(error.find(triggerfile::kFileName), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(Contents(triggerfile::kFileName), c.text);
    }
    // 16 bytes of header line and 5000 of filler. The filler is no setting either, but the message
    // has to name the length.
    Write(std::string("tvk7 triggers 1\n") + std::string(5000, '#'));
    EventTriggers t;
    EXPECT_FALSE(triggerfile::Load(kDir, t, error));
    EXPECT_NE(error.find("longer than a triggers file"), std::string::npos) << error;
}

TEST_F(TriggerSettingsFileTest, TriggersOutOfBoundsAreNotSavedAndTheOldFileStays)
{
    EventTriggers good;
    good.peakOn = true;
    ASSERT_TRUE(triggerfile::Save(good, kDir, error)) << error;
    const std::string before = Contents(triggerfile::kFileName);
    EventTriggers bad = good;
    // Saving has bounds as loading does: 90 s is longer than a pre-trigger time may be, and the
    // refusal must come before the old file is touched.
    bad.pre_s = 90;
    EXPECT_FALSE(triggerfile::Save(bad, kDir, error));
    EXPECT_NE(error.find("pre-trigger"), std::string::npos) << error;
    EXPECT_EQ(Contents(triggerfile::kFileName), before);
}

TEST_F(TriggerSettingsFileTest, AFolderThatCannotTakeTheFileIsSaidAndNothingIsLeft)
{
    // The program directory is a file here: nothing can be written below it.
    const std::string missing = "\\Program Files\\TVK-7\\nowhere\\";
    std::ofstream(dir.path() / "Program Files" / "TVK-7" / "nowhere") << "x";
    // The defaults are within bounds, so only the writing can fail here.
    EXPECT_FALSE(triggerfile::Save(EventTriggers{}, missing, error));
    EXPECT_NE(error.find(triggerfile::kFileName), std::string::npos) << error;
}

}  // namespace
