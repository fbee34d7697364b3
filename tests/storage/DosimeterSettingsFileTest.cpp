/*
 * Tests loading and saving the three dosimeter rules kept in a text file with a header line and
 * one rule per line. A missing file counts as normal and gives the defaults, while a damaged one
 * gives the same defaults together with a failure and a message. Saved rules are read back both
 * through the device path and through the host path.
 */
#include "storage/DosimeterSettingsFile.h"

#include "platform/kernel/DeviceFileSystem.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// The trailing backslash is needed because Host joins the folder and the file name by plain
// concatenation.
const std::string kDir = "\\Program Files\\TVK-7\\";

class DosimeterSettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(DeviceFileSystem::SetRoot(dir.path()));
        std::filesystem::create_directories(dir.path() / "Program Files" / "TVK-7");
    }
    std::filesystem::path Host(const std::string& name) { return *DeviceFileSystem::ToHost(kDir + name); }
    void Write(const std::string& text) { std::ofstream(Host(dosimeterfile::kFileName), std::ios::binary) << text; }
    std::string Contents(const std::string& name)
    {
        std::ifstream in(Host(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    TempDir dir;
    std::string error;
};

TEST_F(DosimeterSettingsFileTest, WithoutAFileTheDefaultsHold)
{
    std::vector<DosimeterRule> rules;
    EXPECT_TRUE(dosimeterfile::Load(kDir, rules, error)) << error;
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0].name, "osha-pel");
    EXPECT_EQ(rules[1].name, "niosh");
    EXPECT_EQ(rules[2].name, "iso");
    EXPECT_TRUE(error.empty());
}

TEST_F(DosimeterSettingsFileTest, SavedRulesComeBackAndNoTemporaryIsLeft)
{
    std::string why;
    // Three forms of a rule: a name alone, a custom rule with its own values, and a named rule
    // with one value changed.
    std::vector<DosimeterRule> chosen = {*DosimeterRule::Parse("acgih", why),
                                         *DosimeterRule::Parse("custom:criterion=82,threshold=none,hours=10", why),
                                         *DosimeterRule::Parse("osha-hc:weighting=fast", why)};
    ASSERT_TRUE(dosimeterfile::Save(chosen, kDir, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(Host(std::string(dosimeterfile::kFileName) + ".new")));
    // rfind from position 0 returning 0 means the text starts this way. A rule given by name alone
    // is thus saved with its values written out.
    EXPECT_EQ(Contents(dosimeterfile::kFileName).rfind("tvk7 dosimeters 1\nacgih:criterion=85,", 0), 0u);
    std::vector<DosimeterRule> back;
    ASSERT_TRUE(dosimeterfile::Load(kDir, back, error)) << error;
    EXPECT_EQ(back, chosen);
    auto host = dosimeterfile::ReadHost(Host(dosimeterfile::kFileName), error);
    ASSERT_TRUE(host) << error;
    EXPECT_EQ(*host, chosen);
}

TEST_F(DosimeterSettingsFileTest, ADamagedFileGivesTheDefaultsAndSaysWhere)
{
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"", "empty"},
        {"settings\nniosh\niso\nacgih\n", "line 1: not a dosimeters file"},
        {"tvk7 dosimeters 1\nniosh\nisoo\nacgih\n", "line 3: \"isoo\": no such dosimeter"},
        {"tvk7 dosimeters 1\nniosh\niso:criterion=200\nacgih\n", "line 3: iso: criterion=200"},
        {"tvk7 dosimeters 1\nniosh\niso\n", "2 dosimeters where there are 3"},
        {"tvk7 dosimeters 1\nniosh\niso\nacgih\niso\n", "line 5: more than 3"},
    };
    for (const auto& c : cases) {
        Write(c.text);
        std::vector<DosimeterRule> rules;
        error.clear();
        EXPECT_FALSE(dosimeterfile::Load(kDir, rules, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // A valid first rule such as niosh must not survive a later error: the defaults replace
        // the whole set.
        EXPECT_EQ(rules, dosimeterfile::Defaults());
    }
}

}  // namespace
