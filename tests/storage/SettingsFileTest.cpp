/*
 * Checks what settingsfile::Load and Save make of whole, older, damaged and missing settings
 * files. Tests go through Save or write the stream by hand with WriteSettings and
 * WriteFields2To15, then call Load and look at its result, the settings and the ReadReport.
 * Offsets follow from the layout: a 32-bit version at 0, fourteen 32-bit integers from 4, 64-bit
 * calibration constants from 60 and, after eight of them, the first string at 124. Constants that
 * settings.dat does not supply come from the calibration file if it has them, otherwise they are
 * 42.8.
 */
#include "storage/SettingsFile.h"

#include "analysis/IntervalRecord.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "platform/kernel/DeviceFileSystem.h"
#include "storage/MeasurementItems.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

namespace {

const std::string kDir = "\\Program Files\\TVK-7\\";

class SettingsFileTest : public ::testing::Test {
protected:
    // Maps device paths into this test's own temporary folder, which has to happen before Host is
    // called. The two folders must exist before a test writes into them, as neither WriteSettings
    // nor WriteCalibrationFile creates one.
    void SetUp() override
    {
        ASSERT_TRUE(DeviceFileSystem::SetRoot(dir.path()));
        std::filesystem::create_directories(dir.path() / "Program Files" / "TVK-7");
        std::filesystem::create_directories(dir.path() / "My Documents");
    }

    std::filesystem::path Host(const std::string& device) { return *DeviceFileSystem::ToHost(device); }

    std::string error;

    // A settings stream written field by field, as older versions did.
    template <class F> void WriteSettings(F&& write)
    {
        CFile file;
        // A failed assertion here returns from the helper alone; the calling test goes on.
        ASSERT_TRUE(file.Open(kDir + "settings.dat", CFile::modeCreate | CFile::modeWrite));
        // Declared after file, so it is destroyed first, while the file is still there to take
        // what the archive holds.
        CArchive ar(file, CArchive::store);
        write(ar);
    }

    // Writes the fourteen integers that follow the version: three box metrics (2, 3, 4), three
    // line metrics (5, 6, 7), the large box choice, the octave band mode, five Ln percentages and
    // the input. Together they fill offsets 4 to 59.
    static void WriteFields2To15(CArchive& ar, std::int32_t input = 3)
    {
        const std::int32_t values[] = {2, 3, 4, 5, 6, 7, 1, 1, 95, 90, 50, 20, 5};
        for (auto v : values)
            ar.WriteI32(v);
        ar.WriteI32(input);
    }

    void WriteCalibrationFile(const std::string& text)
    {
        std::ofstream(Host(calibrationPath), std::ios::binary) << text;
    }

    TempDir dir;
    const std::string calibrationPath = "\\My Documents\\JX7v1.cfg";
};

TEST_F(SettingsFileTest, FirstStartWithoutAnyFileAppliesTheDefaults)
{
    PersistedSettings s;
    // Changed beforehand to show that Load resets a member even when there is no file to read.
    s.m_jobName = "changed";
    EXPECT_EQ(settingsfile::Load(s, kDir), settingsfile::LoadResult::defaults);
    EXPECT_EQ(s.m_jobName, "Untitled Job");
    EXPECT_EQ(s.m_areaName, "TVK-7 Measurement");
    EXPECT_EQ(s.m_dataPath, "\\Program Files\\TVK-7\\tempdata.tvk");
    EXPECT_EQ(s.m_boxMetric[0], 1);
    EXPECT_EQ(s.m_lineMetric[2], 17);
    EXPECT_EQ(s.m_lnPercent[4], 10);
    for (double c : s.m_calibration)
        EXPECT_EQ(c, 42.8);
}

TEST_F(SettingsFileTest, FirstStartReadsTheCalibrationConstantsFile)
{
    WriteCalibrationFile("Calibrations: 40.1 40.2 40.3 40.4 40.5 40.6 40.7 40.8 40.9");
    PersistedSettings s;
    settingsfile::Load(s, kDir);
    // Each constant is a number from the file plus 0.7, but not in the file's order: numbers one
    // to six go to inputs 0, 2, 3, 4, 1 and 5. Input 1 thus gets the fifth, 40.5 + 0.7 = 41.2. The
    // seventh to ninth numbers have no effect, and inputs 6 and 7 keep 42.8.
    const double expected[8] = {40.8, 41.2, 40.9, 41.0, 41.1, 41.3, 42.8, 42.8};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(s.m_calibration[i], expected[i], 1e-5) << i;
    // Compared exactly: the number is taken in single precision and only then widened for the
    // addition. That rounding is why the loop above allows 1e-5.
    EXPECT_EQ(s.m_calibration[0], static_cast<double>(40.1f) + 0.7);
}

TEST_F(SettingsFileTest, CalibrationConstantsFileCases)
{
    struct Case {
        const char* text;
        double input0, input1, input2;
    };
    // Reading stops at the first thing that is no number, so the x gives the same result as a list
    // of two: 40 goes to input 0, 41 to input 2, while input 1 would have needed the fifth number.
    // Lines before the marker are skipped.
    const Case cases[] = {
        {"no marker here 40 41 42 43 44 45", 42.8, 42.8, 42.8},
        {"Calibrations: 40 41", 40.7, 42.8, 41.7},  // only the inputs the numbers reach
        {"Calibrations: 40 41 x 43 44 45", 40.7, 42.8, 41.7},
        {"header\r\nCalibrations: 40 41 42 43 44 45", 40.7, 44.7, 41.7},
        {"Calibrations: 40 41\n42 43 44 45", 40.7, 42.8, 41.7},  // the text ends at the line feed
        {"", 42.8, 42.8, 42.8},
    };
    for (const auto& c : cases) {
        WriteCalibrationFile(c.text);
        PersistedSettings s;
        // No settings.dat is written in this test, so each turn is a first start.
        settingsfile::Load(s, kDir);
        EXPECT_NEAR(s.m_calibration[0], c.input0, 1e-5) << c.text;
        EXPECT_NEAR(s.m_calibration[1], c.input1, 1e-5) << c.text;
        EXPECT_NEAR(s.m_calibration[2], c.input2, 1e-5) << c.text;
        EXPECT_EQ(s.m_calibration[6], 42.8);
    }
}

TEST_F(SettingsFileTest, WithASettingsFileTheCalibrationFileIsNotRead)
{
    // If these were read, input 1 would come out as 10.7 instead of 42.8.
    WriteCalibrationFile("Calibrations: 10 10 10 10 10 10");
    PersistedSettings saved;
    saved.m_calibration[0] = 50.0;
    ASSERT_TRUE(settingsfile::Save(saved, kDir, error)) << error;
    PersistedSettings s;
    EXPECT_EQ(settingsfile::Load(s, kDir), settingsfile::LoadResult::loaded);
    EXPECT_EQ(s.m_calibration[0], 50.0);
    EXPECT_EQ(s.m_calibration[1], 42.8);
}

TEST_F(SettingsFileTest, VersionOneHasSevenConstantsAndNoNames)
{
    WriteSettings([](CArchive& ar) {
        ar.WriteI32(1);
        WriteFields2To15(ar);
        // Seven constants end the stream at offset 116. The eighth constant, both names and the
        // data path then have to come from the defaults.
        for (int i = 0; i < 7; ++i)
            ar.WriteF64(40.0 + i);
    });
    PersistedSettings s;
    EXPECT_EQ(settingsfile::Load(s, kDir), settingsfile::LoadResult::loaded);
    EXPECT_EQ(s.m_boxMetric[0], 2);
    EXPECT_EQ(s.m_lnPercent[0], 95);
    EXPECT_EQ(s.m_input, 3);
    EXPECT_EQ(s.m_calibration[6], 46.0);
    EXPECT_EQ(s.m_calibration[7], 42.8);
    EXPECT_EQ(s.m_jobName, "Untitled Job");
    EXPECT_EQ(s.m_areaName, "TVK-7 Measurement");
    EXPECT_EQ(s.m_dataPath, kDir + "tempdata.tvk");
}

TEST_F(SettingsFileTest, VersionThreeHasEightConstantsAndNames)
{
    WriteSettings([](CArchive& ar) {
        ar.WriteI32(3);
        WriteFields2To15(ar);
        for (int i = 0; i < 8; ++i)
            ar.WriteF64(40.0 + i);
        // The two names end a version 3 stream. No data path follows them, so Load makes one from
        // the directory it was given.
        ar.WriteString("Job");
        ar.WriteString("Area");
    });
    PersistedSettings s;
    EXPECT_EQ(settingsfile::Load(s, kDir), settingsfile::LoadResult::loaded);
    EXPECT_EQ(s.m_calibration[7], 47.0);
    EXPECT_EQ(s.m_jobName, "Job");
    EXPECT_EQ(s.m_areaName, "Area");
    EXPECT_EQ(s.m_dataPath, kDir + "tempdata.tvk");
}

TEST_F(SettingsFileTest, VersionFourRoundTripKeepsEveryMember)
{
    PersistedSettings saved;
    saved.m_boxMetric[1] = 4;
    saved.m_lineMetric[2] = 20;
    saved.m_bigBoxChoice = 5;
    saved.m_octaveCumulative = 1;
    saved.m_lnPercent[2] = 33;
    saved.m_input = 7;
    saved.m_calibration[7] = 39.25;
    saved.m_jobName = std::string(300, 'j');
    saved.m_areaName = "Halle 3 — Presse";
    saved.m_dataPath = "";  // an empty data path stays empty
    ASSERT_TRUE(settingsfile::Save(saved, kDir, error)) << error;

    std::ifstream in(Host(kDir + "settings.dat"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // 124 bytes up to the first string, then six for its marker and count.
    ASSERT_GE(bytes.size(), 130u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x04\0\0\0", 4));
    // The 300-character job name takes the 16-bit count form.
    EXPECT_EQ(bytes.substr(124, 6), std::string("\xFF\xFE\xFF\xFF\x2C\x01", 6));
    // Save goes through this temporary name, and a finished save must leave nothing under it.
    EXPECT_FALSE(std::filesystem::exists(Host(kDir + "settings.dat.new")));

    PersistedSettings s;
    EXPECT_EQ(settingsfile::Load(s, kDir), settingsfile::LoadResult::loaded);
    EXPECT_EQ(s.m_boxMetric[1], 4);
    EXPECT_EQ(s.m_lineMetric[2], 20);
    EXPECT_EQ(s.m_bigBoxChoice, 5);
    EXPECT_EQ(s.m_octaveCumulative, 1);
    EXPECT_EQ(s.m_lnPercent[2], 33);
    EXPECT_EQ(s.m_input, 7);
    EXPECT_EQ(s.m_calibration[7], 39.25);
    EXPECT_EQ(s.m_jobName, saved.m_jobName);
    EXPECT_EQ(s.m_areaName, saved.m_areaName);
    EXPECT_EQ(s.m_dataPath, "");
}

TEST_F(SettingsFileTest, DamagedFilesKeepWhatWasReadAndDefaultTheRest)
{
    // Ends inside the constants.
    WriteSettings([](CArchive& ar) {
        ar.WriteI32(4);
        WriteFields2To15(ar);
        ar.WriteF64(41.0);
    });
    PersistedSettings s;
    settingsfile::ReadReport report;
    EXPECT_EQ(settingsfile::Load(s, kDir, &report), settingsfile::LoadResult::damaged);
    // 60 bytes of version and integers plus one constant of 8: the offset is where the second
    // constant should begin.
    EXPECT_EQ(report.offset, 68u);
    EXPECT_EQ(s.m_boxMetric[0], 2);
    EXPECT_EQ(s.m_input, 3);
    EXPECT_EQ(s.m_calibration[0], 41.0);
    EXPECT_EQ(s.m_calibration[1], 42.8);
    EXPECT_EQ(s.m_jobName, "Untitled Job");
    EXPECT_EQ(s.m_dataPath, kDir + "tempdata.tvk");

    // A string count beyond the end of the file.
    WriteSettings([](CArchive& ar) {
        ar.WriteI32(4);
        WriteFields2To15(ar);
        for (int i = 0; i < 8; ++i)
            ar.WriteF64(40.0);
        // The marker FF FE FF, then each narrower count filled with ones to pass on to a wider
        // one: one byte, two bytes, and at last four bytes holding 0x7FFFFFFF. That announces
        // 2147483647 characters in a file that ends right there.
        const std::uint8_t huge[] = {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
        ar.WriteBytes(huge, sizeof huge);
    });
    EXPECT_EQ(settingsfile::Load(s, kDir, &report), settingsfile::LoadResult::damaged);
    // The offset is where the string starts, not where its count ends.
    EXPECT_EQ(report.offset, 124u);
    EXPECT_NE(report.error.find("offset 124"), std::string::npos) << report.error;
    EXPECT_EQ(s.m_calibration[7], 40.0);
    EXPECT_EQ(s.m_jobName, "Untitled Job");
}

// A field outside its range is damage at its offset: the fields before it
// are kept, it and those after it are set as at a first start.
TEST_F(SettingsFileTest, EveryFieldOutsideItsRangeIsDamage)
{
    struct Case {
        int field;  // 0 the version, then the integer fields 2 to 15 of the layout
        std::int32_t value;
        const char* says;
    };
    // 0x7A, or 122, is also the first byte of a start-of-test item, and -65792 is what the bytes
    // 00 FF FE FF read as, a string marker met one byte early.
    const Case cases[] = {
        {0, 0, "version 0 is not a settings version"},
        {0, 5, "version 5 is not a settings version"},
        {0, 0x7A, "version 122 is not a settings version"},
        {0, -1, "version -1 is not a settings version"},
        {1, 0, "box metric 1 0 is out of range"},
        {2, 40, "box metric 2 40 is out of range"},
        {4, -65792, "line metric 1 -65792 is out of range"},
        {6, 40, "line metric 3 40 is out of range"},
        {7, 6, "large box choice 6 is out of range"},
        {8, 2, "octave band mode 2 is out of range"},
        {9, 100, "Ln percentage 1 100 is out of range"},
        {13, -1, "Ln percentage 5 -1 is out of range"},
        {14, 8, "input 8 is out of range"},
        {14, -1, "input -1 is out of range"},
    };
    const std::int32_t good[] = {4, 2, 3, 4, 5, 6, 7, 1, 1, 95, 90, 50, 20, 5, 3};
    const PersistedSettings defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        WriteSettings([&](CArchive& ar) {
            // Just one integer is swapped for the bad value and the rest of the stream is whole,
            // so the damage reported can only stem from that field.
            for (int i = 0; i < 15; ++i)
                ar.WriteI32(i == c.field ? c.value : good[i]);
            for (int i = 0; i < 8; ++i)
                ar.WriteF64(40.0);
            ar.WriteString("J");
            ar.WriteString("A");
            ar.WriteString("\\My Documents\\d.tvk");
        });
        PersistedSettings s;
        settingsfile::ReadReport report;
        EXPECT_EQ(settingsfile::Load(s, kDir, &report), settingsfile::LoadResult::damaged);
        // The integers are four bytes wide: field 14, the input, is reported at offset 56.
        EXPECT_EQ(report.offset, 4u * static_cast<unsigned>(c.field));
        EXPECT_NE(report.error.find(c.says), std::string::npos) << report.error;
        // Field 1 is this very member, so the file's 2 survives only when the damage lies in field
        // 2 or later.
        EXPECT_EQ(s.m_boxMetric[0], c.field > 1 ? 2 : defaults.m_boxMetric[0]);
        // The input is the last integer. The bad field is either the input itself or lies before
        // it, so the file's 3 is not kept in any case.
        EXPECT_EQ(s.m_input, defaults.m_input);
        EXPECT_EQ(s.m_calibration[0], 42.8) << "the first start's constant, not the file's";
        EXPECT_EQ(s.m_jobName, defaults.m_jobName);
        EXPECT_EQ(s.m_dataPath, kDir + "tempdata.tvk");
        EXPECT_NE(settingsfile::DamageMessage(kDir, report).find("is damaged"), std::string::npos);
    }
}

// A measurement file, its first byte damaged into any value, is never
// taken for settings.
TEST_F(SettingsFileTest, AMeasurementFileIsNeverReadAsSettings)
{
    std::string tvk;
    {
        // settings.dat serves as scratch space to get the bytes of a measurement file, which are
        // then written back under the same name with a different first byte in each turn.
        WriteSettings([](CArchive& ar) {
            items::WriteStartOfTest(ar, "Job", "Area", 1);
            IntervalRecord r{};
            r.levelA.F = 60.0f;
            items::WriteInterval(ar, r);
            items::WriteEnd(ar);
        });
        std::ifstream in(Host(kDir + "settings.dat"), std::ios::binary);
        tvk.assign(std::istreambuf_iterator<char>(in), {});
    }
    // "Job" takes 3 + 1 + 6 bytes and "Area" 3 + 1 + 8.
    ASSERT_EQ(tvk.size(), 1u + 8 + 10 + 12 + 4 + 345 + 1);
    for (int first = 0; first < 256; ++first) {
        tvk[0] = static_cast<char>(first);
        std::ofstream(Host(kDir + "settings.dat"), std::ios::binary | std::ios::trunc) << tvk;
        PersistedSettings s;
        settingsfile::ReadReport report;
        EXPECT_EQ(settingsfile::Load(s, kDir, &report), settingsfile::LoadResult::damaged) << first;
        // Bytes 1 to 3 are zero, so a first byte of 1 to 4 reads as a valid version. The next four
        // bytes are zero too, and 0 is out of range for the first box metric, hence the damage at
        // offset 4. With any other first byte the version itself is refused, at offset 0.
        EXPECT_EQ(report.offset, first >= 1 && first <= 4 ? 4u : 0u) << first;
        EXPECT_EQ(s.m_boxMetric[0], 1) << first;
    }
}

TEST_F(SettingsFileTest, FailedSaveLeavesThePreviousFileWhole)
{
    PersistedSettings first;
    first.m_jobName = "first";
    ASSERT_TRUE(settingsfile::Save(first, kDir, error)) << error;
    // The temporary name is taken by a folder: the write cannot start.
    std::filesystem::create_directory(Host(kDir + "settings.dat.new"));
    PersistedSettings second;
    second.m_jobName = "second";
    EXPECT_FALSE(settingsfile::Save(second, kDir, error));
    EXPECT_FALSE(error.empty());
    PersistedSettings s;
    // The second save never got as far as replacing settings.dat, so the first one must load as if
    // nothing had happened.
    EXPECT_EQ(settingsfile::Load(s, kDir), settingsfile::LoadResult::loaded);
    EXPECT_EQ(s.m_jobName, "first");
}

TEST_F(SettingsFileTest, ADamagedFileTakesTheConstantsAFirstStartWouldUse)
{
    WriteCalibrationFile("Calibrations: 40.1 40.2 40.3 40.4 40.5 40.6 40.7 40.8 40.9");
    // A first start: 40.8, 41.2, 40.9, 41.0, 41.1, 41.3, then 42.8 twice.
    const double firstStart[8] = {40.8, 41.2, 40.9, 41.0, 41.1, 41.3, 42.8, 42.8};
    struct Case {
        const char* what;
        int version;
        int constantsWritten;  // -1: the file ends before the constants
    };
    // -2 ends the stream after the version and two integers. Version 0 is not written: it is a
    // sign to leave the file empty.
    const Case cases[] = {{"empty", 0, -1},
                          {"cut in field 5", 4, -2},
                          {"cut after two constants", 4, 2},
                          {"version 1 cut after six constants", 1, 6}};
    for (const Case& c : cases) {
        WriteSettings([&](CArchive& ar) {
            if (c.version == 0)
                return;
            ar.WriteI32(c.version);
            if (c.constantsWritten == -2) {
                ar.WriteI32(2);
                ar.WriteI32(3);
                return;
            }
            WriteFields2To15(ar);
            for (int i = 0; i < c.constantsWritten; ++i)
                ar.WriteF64(50.0 + i);
        });
        PersistedSettings s;
        EXPECT_EQ(settingsfile::Load(s, kDir), settingsfile::LoadResult::damaged) << c.what;
        int read = c.constantsWritten < 0 ? 0 : c.constantsWritten;
        for (int i = 0; i < 8; ++i) {
            // The source is chosen for each constant by itself. Cut after two, inputs 0 and 1 are
            // 50 and 51 from the settings file, while input 2 is 40.9 from the calibration file.
            double expected = i < read ? 50.0 + i : firstStart[i];
            EXPECT_NEAR(s.m_calibration[i], expected, 1e-5) << c.what << ", input " << i;
        }
        EXPECT_EQ(s.m_jobName, "Untitled Job") << c.what;
        EXPECT_EQ(s.m_dataPath, kDir + "tempdata.tvk") << c.what;
    }
}

TEST_F(SettingsFileTest, NonFiniteConstantsAreNeverTaken)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    PersistedSettings saved;
    // 1e300 is finite, but far above the single-precision maximum of about 3.4e38, and gives way
    // to 42.8 like the others.
    const double stored[8] = {nan, inf, -inf, 1e300, 41.0, 42.0, 43.0, nan};
    for (int i = 0; i < 8; ++i)
        saved.m_calibration[i] = stored[i];
    saved.m_jobName = "kept";
    ASSERT_TRUE(settingsfile::Save(saved, kDir, error)) << error;
    PersistedSettings s;
    settingsfile::Load(s, kDir);
    const double expected[8] = {42.8, 42.8, 42.8, 42.8, 41.0, 42.0, 43.0, 42.8};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(s.m_calibration[i], expected[i]) << "input " << i;
    EXPECT_EQ(s.m_jobName, "kept") << "the rest of the file is read as it stands";

    // The constants file likewise: a number that is not finite keeps 42.8.
    std::filesystem::remove(Host(kDir + "settings.dat"));
    WriteCalibrationFile("Calibrations: nan inf -infinity 1e99 40 41");
    settingsfile::ReadReport report;
    // s still holds 41.0 for input 4 from the load before, and that must go back to 42.8.
    EXPECT_EQ(settingsfile::Load(s, kDir, &report), settingsfile::LoadResult::defaults);
    // A refused number still uses up its place: the first four belong to inputs 0, 2, 3 and 4, so
    // 40 and 41 remain the fifth and sixth and reach inputs 1 and 5.
    const double fromFile[8] = {42.8, 40.7, 42.8, 42.8, 42.8, 41.7, 42.8, 42.8};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(s.m_calibration[i], fromFile[i], 1e-5) << "input " << i;
    // 1e99 is no single-precision number either.
    EXPECT_EQ(report.constantsFileRefused, 4);

    // A damaged settings file that sends inputs to the constants file.
    std::ofstream(Host(kDir + "settings.dat"), std::ios::binary) << "";
    // Cleared so that a count of 4 can only come from the next call.
    report = {};
    EXPECT_EQ(settingsfile::Load(s, kDir, &report), settingsfile::LoadResult::damaged);
    EXPECT_EQ(report.constantsFileRefused, 4);
}

}  // namespace
