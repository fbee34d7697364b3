// The whole sidecar: every member there and back, old sidecars, damage
// that is never written over, one edit at a time, and the sidecar with
// its clips carried to another measurement.
#include "formats/MeasurementSidecarData.h"

#include "platform/files/FileFaults.h"
#include "platform/kernel/DeviceFileSystem.h"
#include "storage/MeasurementSidecar.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

namespace formats {
namespace {

// A check that leaves the calibration constant as it was: before and after are both 42.8. The
// drift tests rest on the readings alone, as the calibrator level is the same 94.0 for every
// entry.
CalibrationEntry Check(double reading, std::int64_t time)
{
    CalibrationEntry e;
    e.kind = CalibrationEntry::Kind::check;
    e.time = time;
    e.input = 0;
    e.inputName = "JX7M";
    e.calibratorDb = 94.0;
    e.readingDb = reading;
    e.constantBefore = e.constantAfter = 42.8;
    return e;
}

// The times grow with the number, so two events mixed up are noticed. For event 1 the clip starts
// at 7.3 s, which is 5 s before the event at 12.3 s. An empty clip name stands for an event
// without a recording.
MeasurementEvent Event(std::int32_t number, const std::string& clip)
{
    MeasurementEvent e;
    e.test = 1;
    e.number = number;
    e.trigger = "level";
    e.detail = "LAF above 85.0 dB for 1.0 s";
    e.start_s = 12.3 * number;
    e.duration_s = 2.1;
    e.maximum = 91.2;
    e.LAeq = 88.0;
    e.clip = clip;
    e.clipStart_s = 7.3 * number;
    e.clipSeconds = 12.1;
    return e;
}

// A sidecar with something in every part, shared by the tests below. Several of them count on its
// two tests, two events and two spans, so a change here must be followed there.
MeasurementSidecarData Everything()
{
    MeasurementSidecarData d;
    d.checks.before = Check(94.2, 1798988645);
    d.checks.after = Check(94.5, 1798992245);
    // 16:30:00Z and 17:30:00.123Z on 3 January 2027.
    d.tests = {TestClock{1, 1798993800000, 3600}, TestClock{2, 1798997400123, -18000}};
    d.events = {Event(1, "Site 1-event001.wav"), Event(2, "")};
    d.events[1].trigger = "peak";
    d.events[1].detail = "LCpeak above 135.0 dB, \"quoted\"";
    // The writer has to put null for this and the reader has to make NaN of it again.
    d.events[1].LAeq = NAN;
    d.excluded = {ExcludedTestSpan{1, ExcludedSpan{30, 40, "dog barking"}},
                  ExcludedTestSpan{2, ExcludedSpan{0.5, 1.25, "door"}}};
    // Members that the sidecar has no field for are kept as JSON text, without the braces around
    // them. The text is compared as it stands, so it must be in the very form that comes back,
    // without spaces.
    d.others = "\"note\":\"by hand\",\"zoom\":{\"from\":1,\"list\":[true,null,2.5]}";
    return d;
}

// Both sides must have both checks, or the comparison stops at once. A failed ASSERT leaves this
// function only, and the calling test goes on. Of the checks just the readings and the first one's
// time are compared.
void ExpectSame(const MeasurementSidecarData& a, const MeasurementSidecarData& b)
{
    ASSERT_TRUE(a.checks.before && b.checks.before);
    EXPECT_EQ(a.checks.before->time, b.checks.before->time);
    EXPECT_EQ(a.checks.before->readingDb, b.checks.before->readingDb);
    ASSERT_TRUE(a.checks.after && b.checks.after);
    EXPECT_EQ(a.checks.after->readingDb, b.checks.after->readingDb);
    ASSERT_EQ(a.tests.size(), b.tests.size());
    for (std::size_t i = 0; i < a.tests.size(); ++i) {
        EXPECT_EQ(a.tests[i].test, b.tests[i].test);
        EXPECT_EQ(a.tests[i].startUnixMs, b.tests[i].startUnixMs);
        EXPECT_EQ(a.tests[i].utcOffset_s, b.tests[i].utcOffset_s);
    }
    ASSERT_EQ(a.events.size(), b.events.size());
    for (std::size_t i = 0; i < a.events.size(); ++i) {
        const MeasurementEvent &x = a.events[i], &y = b.events[i];
        EXPECT_EQ(x.test, y.test);
        EXPECT_EQ(x.number, y.number);
        EXPECT_EQ(x.trigger, y.trigger);
        EXPECT_EQ(x.detail, y.detail);
        EXPECT_EQ(x.start_s, y.start_s);
        EXPECT_EQ(x.duration_s, y.duration_s);
        EXPECT_EQ(x.maximum, y.maximum);
        // NaN is not equal to itself, so two of them have to be accepted separately.
        EXPECT_TRUE(x.LAeq == y.LAeq || (std::isnan(x.LAeq) && std::isnan(y.LAeq)));
        EXPECT_EQ(x.clip, y.clip);
        EXPECT_EQ(x.clipStart_s, y.clipStart_s);
        EXPECT_EQ(x.clipSeconds, y.clipSeconds);
    }
    ASSERT_EQ(a.excluded.size(), b.excluded.size());
    for (std::size_t i = 0; i < a.excluded.size(); ++i) {
        EXPECT_EQ(a.excluded[i].test, b.excluded[i].test);
        EXPECT_EQ(a.excluded[i].span.from_s, b.excluded[i].span.from_s);
        EXPECT_EQ(a.excluded[i].span.to_s, b.excluded[i].span.to_s);
        EXPECT_EQ(a.excluded[i].span.reason, b.excluded[i].span.reason);
    }
    EXPECT_EQ(a.others, b.others);
}

TEST(SidecarJson, EveryMemberThereAndBack)
{
    const MeasurementSidecarData d = Everything();
    const std::string text = SidecarJson(d);
    // The start is local time made from the other two members: 16:30Z with 3600 s added is
    // 17:30+01:00, and 17:30Z less 18000 s is 12:30-05:00. The 123 ms of the second test are not
    // in the start, just in startUnixMs.
    EXPECT_NE(text.find("\"tests\":[{\"test\":1,\"startUnixMs\":1798993800000,\"utcOffset_s\":3600,"
                        "\"start\":\"2027-01-03T17:30:00+01:00\"},{\"test\":2,\"startUnixMs\":1798997400123,"
                        "\"utcOffset_s\":-18000,\"start\":\"2027-01-03T12:30:00-05:00\"}]"),
              std::string::npos)
        << text;
    // The numbers are in their short form, 88 and not 88.0.
    EXPECT_NE(text.find("{\"test\":1,\"number\":1,\"trigger\":\"level\",\"detail\":\"LAF above 85.0 dB for 1.0 "
                        "s\",\"start_s\":12.3,\"duration_s\":2.1,\"maximum\":91.2,\"LAeq\":88,\"clip\":\"Site "
                        "1-event001.wav\",\"clipStart_s\":7.3,\"clipSeconds\":12.1}"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"excluded\":[{\"test\":1,\"from_s\":30,\"to_s\":40,\"reason\":\"dog barking\"}"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"LAeq\":null"), std::string::npos) << text;
    std::string error;
    std::optional<MeasurementSidecarData> back = ParseSidecar(text, error);
    ASSERT_TRUE(back) << error << "\n" << text;
    ExpectSame(d, *back);
    // Writing the result again and comparing the text also covers the fields that ExpectSame
    // leaves out, such as the input name and the constants.
    EXPECT_EQ(SidecarJson(*back), text);
    // The checks read as the old reader reads them, the new members beside.
    std::optional<MeasurementChecks> checks = ParseMeasurementChecks(text, error);
    ASSERT_TRUE(checks) << error;
    // A drift needs both checks, so a value here shows that both were found among the newer
    // members.
    EXPECT_EQ(checks->Drift().has_value(), true);
}

TEST(SidecarJson, AChecksOnlySidecarIsTheOldOneByteForByte)
{
    // The readings are 0.6 dB apart, which must be enough for Drifted() below.
    MeasurementChecks checks;
    checks.before = Check(94.2, 1000);
    checks.after = Check(94.8, 2000);
    const std::string old = MeasurementChecksJson(checks);
    std::string error;
    std::optional<MeasurementSidecarData> read = ParseSidecar(old, error);
    ASSERT_TRUE(read) << error;
    EXPECT_TRUE(read->tests.empty());
    EXPECT_TRUE(read->events.empty());
    EXPECT_TRUE(read->excluded.empty());
    EXPECT_EQ(read->others, "");
    ASSERT_TRUE(read->checks.after);
    EXPECT_TRUE(read->checks.Drifted());
    // With nothing but checks in it the sidecar must not gain empty lists for the newer members,
    // or the text would differ from what the checks' own writer makes.
    EXPECT_EQ(SidecarJson(*read), old);
    // Written by hand before the checks had a writer of their own.
    read = ParseSidecar("{\"checks\":{}}\n", error);
    ASSERT_TRUE(read) << error;
    EXPECT_TRUE(read->Empty());
}

TEST(SidecarJson, SpansAndClocksOfOneTest)
{
    const MeasurementSidecarData d = Everything();
    // The argument is the test's number as stored in the entries, not an index. A number without
    // entries gives an empty set of spans, and no clock.
    const ExcludedSpans spans = d.SpansOf(2);
    ASSERT_EQ(spans.Spans().size(), 1u);
    EXPECT_EQ(spans.Spans()[0].reason, "door");
    EXPECT_TRUE(d.SpansOf(3).Empty());
    ASSERT_TRUE(d.ClockOf(2));
    EXPECT_EQ(d.ClockOf(2)->utcOffset_s, -18000);
    EXPECT_FALSE(d.ClockOf(3));
    EXPECT_FALSE(d.Empty());
    EXPECT_TRUE(MeasurementSidecarData{}.Empty());
}

TEST(SidecarJson, DamageIsRefusedWithWhere)
{
    // Damage of different kinds: a text that is cut off, a wrong type at the top, in a list or in
    // a member, and 1.5 where a whole number belongs. One wrong member is enough to refuse the
    // whole sidecar.
    const char* damaged[] = {
        "{\"checks\":",
        "[]",
        "{\"events\":{}}",
        "{\"events\":[{\"number\":\"one\"}]}",
        "{\"events\":[{\"number\":1.5}]}",
        "{\"tests\":[{\"test\":1,\"startUnixMs\":\"soon\"}]}",
        "{\"excluded\":[{\"test\":1,\"from_s\":true}]}",
        "{\"excluded\":[7]}",
        "{\"checks\":{\"before\":3}}",
    };
    for (const char* text : damaged) {
        // A new string for each text, so that a message from the one before cannot pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(ParseSidecar(text, error)) << text;
        EXPECT_NE(error, "") << text;
    }
}

// Runs the sidecar functions on real files. Paths are written as the device has them, and
// DeviceFileSystem maps them to a temporary folder, in which SetUp makes the two folders that the
// tests use.
class SidecarFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(DeviceFileSystem::SetRoot(dir.path()));
        std::filesystem::create_directories(dir.path() / "Program Files" / "TVK-7");
        std::filesystem::create_directories(dir.path() / "My Documents");
    }
    // The faults are set through static calls and would outlast the test object. Clearing them
    // here also covers a test that an ASSERT ended early.
    void TearDown() override { FileFaults::Clear(); }
    // For paths that ToHost can map: the result is used without a check.
    std::filesystem::path Host(const std::string& device) { return *DeviceFileSystem::ToHost(device); }
    void Put(const std::string& device, const std::string& bytes)
    {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // when Put returns. Binary mode keeps the bytes as given.
        std::ofstream(Host(device), std::ios::binary) << bytes;
    }
    // A file that is not there reads as an empty string, so a match with text that is not empty
    // also proves that the file exists.
    std::string Bytes(const std::string& device)
    {
        std::ifstream in(Host(device), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    bool There(const std::string& device) { return std::filesystem::exists(Host(device)); }
    // Every file left in a folder, to see that no staged copy is left behind.
    std::vector<std::string> Files(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Host(folder)))
            names.push_back(entry.path().filename().string());
        // The order in which a folder is listed is not specified, and the tests compare whole
        // lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
};

// The sidecar lies beside its measurement, under the same name with json in place of tvk. The
// functions take the measurement's path, and the tests look at the sidecar's. No measurement file
// is made, so none shows up in the folder lists.
const std::string kData = "\\Program Files\\TVK-7\\tempdata.tvk";
const std::string kDataSidecar = "\\Program Files\\TVK-7\\tempdata.json";
const std::string kSite = "\\My Documents\\Site 1.tvk";
const std::string kSiteSidecar = "\\My Documents\\Site 1.json";

TEST_F(SidecarFiles, WritingChecksKeepsEverythingElse)
{
    std::string error;
    MeasurementSidecarData d = Everything();
    ASSERT_TRUE(WriteSidecar(kData, d, error)) << error;
    MeasurementChecks checks;
    checks.before = Check(93.9, 5000);
    // The checks are replaced as a whole, not merged: the new ones have no after, so the old after
    // must be gone when the sidecar is read again.
    ASSERT_TRUE(WriteMeasurementChecks(kData, checks, error)) << error;
    std::optional<MeasurementSidecarData> back = ReadSidecar(kData, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->checks.before->readingDb, 93.9);
    EXPECT_FALSE(back->checks.after);
    d.checks = back->checks;
    d.checks.after = Check(0, 0);  // ExpectSame wants both; compare the rest
    back->checks.after = d.checks.after;
    ExpectSame(d, *back);
    std::optional<MeasurementChecks> read = ReadMeasurementChecks(kData, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->before->readingDb, 93.9);
    // Clearing the checks leaves a sidecar with the rest.
    ASSERT_TRUE(WriteMeasurementChecks(kData, MeasurementChecks{}, error)) << error;
    EXPECT_TRUE(There(kDataSidecar));
    // An edit that leaves nothing in the sidecar removes the file instead of writing an empty one.
    // Reading the checks then succeeds and gives empty ones, as a missing sidecar is no error.
    ASSERT_TRUE(UpdateSidecar(
        kData, [](MeasurementSidecarData& s) { s = MeasurementSidecarData{}; }, error))
        << error;
    EXPECT_FALSE(There(kDataSidecar));
    read = ReadMeasurementChecks(kData, error);
    ASSERT_TRUE(read) << error;
    EXPECT_TRUE(read->Empty());
}

TEST_F(SidecarFiles, ADamagedSidecarIsNeverWrittenOver)
{
    // The checks part is whole and the damage comes after it. A function that cares for the checks
    // alone must still refuse, or writing them would lose the events.
    const std::string damaged = "{\"checks\":{},\"events\":[{\"number\":";
    Put(kDataSidecar, damaged);
    std::string error;
    EXPECT_FALSE(ReadSidecar(kData, error));
    EXPECT_NE(error.find("tempdata.json"), std::string::npos) << error;
    error.clear();
    // The edit must not run at all on a sidecar that could not be read, since it would start from
    // data that is incomplete.
    bool edited = false;
    EXPECT_FALSE(UpdateSidecar(
        kData, [&edited](MeasurementSidecarData&) { edited = true; }, error));
    EXPECT_FALSE(edited);
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    error.clear();
    MeasurementChecks checks;
    checks.before = Check(94.0, 1);
    EXPECT_FALSE(WriteMeasurementChecks(kData, checks, error));
    EXPECT_NE(error, "");
    EXPECT_EQ(Bytes(kDataSidecar), damaged);
}

// An edit reads the file, changes the data and writes it back. If two of them overlapped, the
// later write would drop the other's event, and fewer than 6 * 15 = 90 would be left. No sidecar
// exists at the start, so the first edit also has to create it.
TEST_F(SidecarFiles, EditsFromManyThreadsAreNeverLost)
{
    constexpr int kThreads = 6;
    constexpr int kEach = 15;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int n = 0; n < kEach; ++n) {
                std::string error;
                EXPECT_TRUE(UpdateSidecar(
                    kData,
                    [&](MeasurementSidecarData& d) {
                        if (t == 0)
                            d.checks.before = Check(94.0 + n, n);
                        d.events.push_back(Event(t * 100 + n, ""));
                    },
                    error))
                    << error;
            }
        });
    // All threads must be done before the count. They also use kData and report failures to the
    // running test.
    for (std::thread& t : threads)
        t.join();
    std::string error;
    std::optional<MeasurementSidecarData> d = ReadSidecar(kData, error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->events.size(), static_cast<std::size_t>(kThreads * kEach));
    ASSERT_TRUE(d->checks.before);
}

// The name is the last part of the path without tvk, in upper or lower case, while another ending
// such as dat stays. The number is filled up to three digits but not cut, so 1000 keeps all four.
// A dot in a folder's name is not taken for the start of an ending.
TEST(ClipName, TheMeasurementsNameAndTheEventsNumber)
{
    EXPECT_EQ(ClipName("\\My Documents\\Site 1.tvk", 7), "Site 1-event007.wav");
    EXPECT_EQ(ClipName("\\a.TVK", 12), "a-event012.wav");
    EXPECT_EQ(ClipName("\\Unsaved 2027-01-03 17-30-00.tvk", 1), "Unsaved 2027-01-03 17-30-00-event001.wav");
    EXPECT_EQ(ClipName("\\x.dat", 1), "x.dat-event001.wav");
    EXPECT_EQ(ClipName("\\x.tvk", 1000), "x-event1000.wav");
    EXPECT_EQ(ClipName("\\a.b\\site", 3), "site-event003.wav");
}

// Starts with a sidecar and its clips beside kData, for tests that carry them to kSite. The old
// target is not there unless a test calls OldSite.
class Carry : public SidecarFiles {
protected:
    const std::string kClip1 = "\\Program Files\\TVK-7\\tempdata-event001.wav";
    const std::string kClip2 = "\\Program Files\\TVK-7\\tempdata-event002.wav";
    // The size matters to the test that limits the space: one clip fits in 30000 bytes and two do
    // not. The different letters show a clip that went under the wrong name.
    const std::string clip1 = std::string(20000, 'a');
    const std::string clip2 = std::string(20000, 'b');

    // Three events: two clips there, the third's clip missing.
    void SetUp() override
    {
        SidecarFiles::SetUp();
        MeasurementSidecarData d = Everything();
        d.events = {Event(1, "tempdata-event001.wav"), Event(2, "tempdata-event002.wav"),
                    Event(3, "tempdata-event003.wav")};
        std::string error;
        ASSERT_TRUE(WriteSidecar(kData, d, error)) << error;
        Put(kClip1, clip1);
        Put(kClip2, clip2);
    }
    // An older measurement of the same name, with a clip of its own.
    void OldSite()
    {
        MeasurementSidecarData old;
        old.events = {Event(1, "Site 1-event001.wav"), Event(9, "Site 1-event009.wav")};
        std::string error;
        ASSERT_TRUE(WriteSidecar(kSite, old, error)) << error;
        Put("\\My Documents\\Site 1-event001.wav", "old one");
        Put("\\My Documents\\Site 1-event009.wav", "old nine");
    }
    // What a copy and a move both have to leave at the target. The third event stays with its
    // times, but its clip name is emptied, because there was no file to carry.
    void ExpectCarried()
    {
        std::string error;
        std::optional<MeasurementSidecarData> to = ReadSidecar(kSite, error);
        ASSERT_TRUE(to) << error;
        ASSERT_EQ(to->events.size(), 3u);
        EXPECT_EQ(to->events[0].clip, "Site 1-event001.wav");
        EXPECT_EQ(to->events[1].clip, "Site 1-event002.wav");
        EXPECT_EQ(to->events[2].clip, "");
        EXPECT_EQ(to->events[2].start_s, Event(3, "").start_s);
        EXPECT_EQ(Bytes("\\My Documents\\Site 1-event001.wav"), clip1);
        EXPECT_EQ(Bytes("\\My Documents\\Site 1-event002.wav"), clip2);
        EXPECT_EQ(to->tests.size(), 2u);
        EXPECT_EQ(to->excluded.size(), 2u);
        EXPECT_EQ(to->others, Everything().others);
    }
};

TEST_F(Carry, ACopyTakesTheClipsUnderTheNewName)
{
    OldSite();
    std::string error;
    // The flag selects between a copy, as here, and a move, which takes the source away
    // afterwards.
    ASSERT_TRUE(CarrySidecar(kData, kSite, false, error)) << error;
    ExpectCarried();
    // The older measurement's clip that nothing names now is gone.
    EXPECT_FALSE(There("\\My Documents\\Site 1-event009.wav"));
    // The whole folder is compared, so a staged copy left behind would fail here too. The clips
    // come first because a hyphen sorts before a dot.
    EXPECT_EQ(Files("\\My Documents"),
              (std::vector<std::string>{"Site 1-event001.wav", "Site 1-event002.wav", "Site 1.json"}));
    // The copy leaves the source as it was.
    EXPECT_EQ(Bytes(kClip1), clip1);
    std::optional<MeasurementSidecarData> from = ReadSidecar(kData, error);
    ASSERT_TRUE(from) << error;
    EXPECT_EQ(from->events[0].clip, "tempdata-event001.wav");
    // The source still names the clip that is missing: the name is emptied in the copy alone.
    EXPECT_EQ(from->events[2].clip, "tempdata-event003.wav");
}

TEST_F(Carry, AMoveTakesThemAway)
{
    std::string error;
    ASSERT_TRUE(CarrySidecar(kData, kSite, true, error)) << error;
    ExpectCarried();
    // The sidecar and both clips are gone, and the clip that was missing from the start has not
    // made the move fail.
    EXPECT_EQ(Files("\\Program Files\\TVK-7"), std::vector<std::string>{});
}

TEST_F(Carry, ACopyThatFailsPartWayLeavesTheOldTarget)
{
    OldSite();
    const std::string oldSidecar = Bytes(kSiteSidecar);
    // Room for the first clip, not the second.
    FileFaults::LimitSpace(30000);
    std::string error;
    // The first clip takes 20000 of the 30000 bytes, and the second finds 10000 left.
    EXPECT_FALSE(CarrySidecar(kData, kSite, false, error));
    FileFaults::Clear();
    EXPECT_NE(error.find("tempdata-event002.wav"), std::string::npos) << error;
    EXPECT_EQ(Bytes(kSiteSidecar), oldSidecar);
    // The first new clip would go under this name and did fit. The old bytes show that no target
    // file is replaced until all the copies are made.
    EXPECT_EQ(Bytes("\\My Documents\\Site 1-event001.wav"), "old one");
    EXPECT_EQ(Bytes("\\My Documents\\Site 1-event009.wav"), "old nine");
    EXPECT_EQ(Files("\\My Documents"),
              (std::vector<std::string>{"Site 1-event001.wav", "Site 1-event009.wav", "Site 1.json"}));
    EXPECT_EQ(Bytes(kClip1), clip1);
    EXPECT_EQ(Bytes(kClip2), clip2);
}

TEST_F(Carry, AMoveThatFailsLeavesEverythingWhereItWas)
{
    const std::string sidecar = Bytes(kDataSidecar);
    std::string error;
    // The target folder does not exist, so nothing can be written there. A move may remove its
    // source only after the target is complete, otherwise the clips would be lost here.
    EXPECT_FALSE(CarrySidecar(kData, "\\No Such Folder\\Site 1.tvk", true, error));
    EXPECT_NE(error, "");
    EXPECT_EQ(Bytes(kDataSidecar), sidecar);
    EXPECT_EQ(Bytes(kClip1), clip1);
    EXPECT_EQ(Bytes(kClip2), clip2);
    EXPECT_EQ(Files("\\Program Files\\TVK-7"),
              (std::vector<std::string>{"tempdata-event001.wav", "tempdata-event002.wav", "tempdata.json"}));
}

TEST_F(Carry, NoSidecarToCarryTakesTheOldTargetsAway)
{
    OldSite();
    std::string error;
    // Removing a sidecar takes its clips along, as the empty folder below shows.
    ASSERT_TRUE(RemoveSidecar(kData, error)) << error;
    EXPECT_EQ(Files("\\Program Files\\TVK-7"), std::vector<std::string>{});
    // With nothing to carry the call succeeds and clears the target. Otherwise the older
    // measurement's events and clips would seem to belong to the new one.
    ASSERT_TRUE(CarrySidecar(kData, kSite, false, error)) << error;
    EXPECT_EQ(Files("\\My Documents"), std::vector<std::string>{});
}

TEST_F(Carry, ADamagedSidecarGoesAsItIsAndSaysSo)
{
    const std::string damaged = "{\"events\":[{\"clip\":";
    Put(kDataSidecar, damaged);
    std::string error;
    // False does not mean here that nothing was written. Its events cannot be read, so no clip can
    // be renamed, and the file is copied byte for byte with the error telling of the damage. A
    // caller must not take the result for an untouched target.
    EXPECT_FALSE(CarrySidecar(kData, kSite, false, error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    EXPECT_EQ(Bytes(kSiteSidecar), damaged);
    EXPECT_EQ(Bytes(kDataSidecar), damaged);
}

}  // namespace
}  // namespace formats
