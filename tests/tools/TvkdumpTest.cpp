// Runs tvkdump over measurement and settings files made here, sound and damaged.
#include "analysis/IntervalRecord.h"
#include "formats/IntervalCsv.h"
#include "formats/JsonValue.h"
#include "formats/MeasurementFormats.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "storage/MeasurementItems.h"
#include "storage/MeasurementReader.h"
#include "storage/SettingsFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <sys/wait.h>

namespace {

using Result = ProgramResult;

// Splits output into lines without their newlines. A final newline adds no empty last line, so the
// size is the number of lines printed, and empty output gives an empty vector. Tests that care
// about the newline itself look for it in the raw text.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The Make, Truncated and Patched helpers each write a file into dir and return its path, which a
// test pastes into the arguments of Run. Their file names are fixed or built from the length or
// offset, so calling one again with the same name replaces the earlier file.
class Tvkdump : public ::testing::Test {
protected:
    // The arguments are shell text: tests add redirections and quotes to them, and paths go in as
    // they are.
    Result Run(const std::string& args) { return RunProgram(TVKDUMP, args, dir.path()); }

    // Two tests: one with three intervals and a marker after the second,
    // one with one interval; a marker before both; the end item.
    std::string MakeMeasurement()
    {
        auto path = dir.path() / "m.tvk";
        CFile file;
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and so cannot be
        // used in a function that returns a string.
        EXPECT_TRUE(file.OpenHost(path, CFile::modeCreate | CFile::modeWrite));
        CArchive ar(file, CArchive::store);
        // One record serves all four intervals. Only levelA.F changes, to 60, 61, 62 and then
        // 70.25. The band value 30.5 set in the loop stays for the second test, whose CSV row is
        // checked for it.
        IntervalRecord r{};
        items::WriteMarker(ar, 4);
        items::WriteStartOfTest(ar, "Job \"1\"", "Hall", 1);
        for (int i = 0; i < 3; ++i) {
            r.levelA.F = 60.0f + static_cast<float>(i);
            r.bandEqs[8] = 30.5f;
            items::WriteInterval(ar, r);
            // i is 1 after the second interval has been written, so marker 7 lies between
            // intervals 2 and 3 of the first test.
            if (i == 1)
                items::WriteMarker(ar, 7);
        }
        items::WriteStartOfTest(ar, "Job", "Yard", 2);
        r.levelA.F = 70.25f;
        items::WriteInterval(ar, r);
        items::WriteEnd(ar);
        // The explicit close gives a result to check, and it comes before a caller can read the
        // file.
        EXPECT_TRUE(ar.Close());
        return path.string();
    }

    std::string Truncated(const std::string& source, std::size_t length)
    {
        // substr clamps, so a length past the end copies the whole file instead of failing.
        std::string bytes = Slurp(source).substr(0, length);
        auto path = dir.path() / ("cut" + std::to_string(length) + ".tvk");
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    // The offset must lie inside the file, since the byte is replaced without a bounds check. The
    // name holds the offset but not the value: two patches at one offset share a file, so the
    // first must be used before the second is made.
    std::string Patched(const std::string& source, std::size_t offset, char value)
    {
        std::string bytes = Slurp(source);
        bytes[offset] = value;
        auto path = dir.path() / ("patched" + std::to_string(offset) + ".tvk");
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    // One test whose names and levels are the awkward ones.
    std::string MakeAwkward(const std::string& job, const IntervalRecord& r)
    {
        // The name is fixed, so each call replaces the last awkward file of the same test.
        auto path = dir.path() / "awkward.tvk";
        CFile file;
        EXPECT_TRUE(file.OpenHost(path, CFile::modeCreate | CFile::modeWrite));
        CArchive ar(file, CArchive::store);
        items::WriteStartOfTest(ar, job, "Yard", 1);
        items::WriteInterval(ar, r);
        items::WriteEnd(ar);
        EXPECT_TRUE(ar.Close());
        return path.string();
    }

    std::string Path(const std::string& name) const { return (dir.path() / name).string(); }

    TempDir dir;
};

// Layout of MakeMeasurement: marker 0..1, test at 2 (job 7 units, area 4
// units: 1+8+(4+14)+(4+8)+4 = 43 bytes), intervals at 45, 390, marker at
// 735, interval at 737, second test at 1082.
TEST_F(Tvkdump, ListsTestsIntervalsAndMarkers)
{
    Result r = Run(MakeMeasurement());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("marker 4 (no test running)"), std::string::npos) << r.out;
    // Each test's count follows its intervals, where a listing made as the
    // file is read knows it.
    EXPECT_NE(r.out.find("test 1  job \"Job \\\"1\\\"\"  area \"Hall\"\n"), std::string::npos) << r.out;
    // The searched text runs across a line break, which pins the count to the line directly before
    // the next test. Three intervals give 0.3 s, as each lasts 0.1 s.
    EXPECT_NE(r.out.find("  3 intervals (0.3 s)\ntest 2  job \"Job\"  area \"Yard\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  1 intervals (0.1 s)\nend\n"), std::string::npos) << r.out;
    // The marker must come before the row of interval 3. If it were absent, find would return
    // npos, the largest value, and the comparison would fail as well.
    EXPECT_LT(r.out.find("  marker 7"), r.out.find("         3   62.0")) << r.out;
    EXPECT_NE(r.out.find("end\n"), std::string::npos);
}

TEST_F(Tvkdump, CsvIsTheAnalyzersTableAfterTheTestJobAndAreaColumns)
{
    Result r = Run(MakeMeasurement() + " --csv");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    // The header, three rows for the first test and one for the second.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0] + "\n", formats::MeasurementCsvHeader());
    // rfind with position 0 can match only at the start, so a result of 0 means that the line
    // begins with this text. The same idiom is used throughout these tests.
    EXPECT_EQ(lines[0].rfind("test,job,area,interval,time_s,under,over,LApk,LAI,LAF,", 0), 0u) << lines[0];
    // Intervals count from 1 in each test; a file does not store the flags.
    // A job with quotes is quoted, its quotes doubled.
    EXPECT_EQ(lines[1].rfind("1,\"Job \"\"1\"\"\",Hall,1,0.1,,,0,0,60,", 0), 0u) << lines[1];
    EXPECT_EQ(lines[3].rfind("1,\"Job \"\"1\"\"\",Hall,3,0.3,,,0,0,62,", 0), 0u) << lines[3];
    // The second test starts again at interval 1 and time 0.1, not at 4 and 0.4.
    EXPECT_EQ(lines[4].rfind("2,Job,Yard,1,0.1,,,0,0,70.25,", 0), 0u) << lines[4];
    // bandEqs_31.5, then the interval maxima, which a file does not store, and no marker.
    EXPECT_EQ(lines[4].substr(lines[4].size() - 11), ",30.5,,,,,,");
}

// The marker column against the listing: each marker the listing shows
// after an interval is in that interval's row, and no other row has one.
TEST_F(Tvkdump, CsvMarkerColumnHoldsTheMarkersTheListingShowsAfterEachInterval)
{
    const std::string file = MakeMeasurement();
    Result listed = Run(file);
    Result csv = Run(file + " --csv");
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    // From the listing: the markers after each interval row of a test.
    std::vector<std::string> fromListing;
    // Rebuilds the marker column from the listing, with one entry per interval row and an empty
    // string where no marker follows.
    for (const std::string& line : Lines(listed.out)) {
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        // A count such as "  3 intervals (0.3 s)" also starts with blanks and a digit, so it must
        // be skipped before the test for interval rows below, or it would add an entry of its own.
        if (line.find(" intervals (") != std::string::npos)
            continue;  // a test's count, after its intervals
        // back() needs an entry, hence the check for empty. Marker 4 comes before any interval row
        // and is dropped: it falls to the next branch, where its first word is no number. Several
        // markers after one interval are joined by a blank.
        if (line.rfind("  marker ", 0) == 0 && !fromListing.empty())
            fromListing.back() += (fromListing.back().empty() ? "" : " ") + second;
        else if (line.rfind("  ", 0) == 0 && !first.empty() && std::isdigit(static_cast<unsigned char>(first[0])))
            fromListing.emplace_back();
    }
    std::vector<std::string> lines = Lines(csv.out), fromCsv;
    ASSERT_EQ(lines[0].substr(lines[0].size() - 7), ",marker") << lines[0];
    // Starts at 1 to pass over the header. The marker is the last column, so it is whatever
    // follows the last comma of a row.
    for (std::size_t i = 1; i < lines.size(); ++i)
        fromCsv.push_back(lines[i].substr(lines[i].rfind(',') + 1));
    // Three intervals of the first test and one of the second, with marker 7 after the second
    // interval. Both columns are held to this list, so the two forms cannot agree on a shared
    // mistake.
    const std::vector<std::string> want = {"", "7", "", ""};
    EXPECT_EQ(fromListing, want) << listed.out;
    EXPECT_EQ(fromCsv, want) << csv.out;
}

// The table of a measurement file is tvk7-analyze's table of the same
// recording with the test, job and area columns in front and the flags and
// the interval maxima left empty.
TEST_F(Tvkdump, CsvHeaderAndRowsEqualTvk7AnalyzesAfterTheTestColumn)
{
    // One second at 44100 Hz, which gives ten intervals of 0.1 s. The amplitude rises at sample
    // 22050, half a second in; its peak of 32000 still fits a short.
    std::vector<short> samples(44100);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<short>(std::lround((i < 22050 ? 20000 : 32000) * std::sin(i * 0.1)));
    auto wav = dir.path() / "t.wav";
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(wav.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    // The count is in frames, which equals the number of samples because there is one channel.
    sf_writef_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
    // The file must be closed before the analyzer starts, so that its data and header are complete
    // on disk.
    sf_close(f);
    // One run writes both the CSV and the measurement file, so the two tables compared below come
    // from the same analysis. The comma in the job name makes the dump quote that field.
    Result analyzed = RunProgram(TVK7_ANALYZE,
                                 wav.string() + " --csv " + Path("a.csv") + " --tvk " + Path("a.tvk") +
                                     " --job 'Site, 7' --area Hall",
                                 dir.path());
    ASSERT_EQ(analyzed.exitCode, 0) << analyzed.err;
    Result dumped = Run(Path("a.tvk") + " --csv");
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err;

    std::vector<std::string> table = Lines(Slurp(Path("a.csv"))), dump = Lines(dumped.out);
    ASSERT_EQ(table.size(), 12u);  // the settings, the header, ten intervals
    ASSERT_EQ(dump.size(), 11u);
    EXPECT_EQ(table[0].rfind("# ", 0), 0u);
    // The analyzer's first line holds the settings, so its header is table[1], and row i of the
    // dump matches table[i + 1].
    EXPECT_EQ(dump[0], "test,job,area," + table[1]);
    for (std::size_t i = 1; i < dump.size(); ++i) {
        std::string row = table[i + 1];
        // Steps over the interval and time columns to where the flags start. In "1,0.1,0,0,60"
        // that is position 6; replacing "0,0" by a single comma leaves "1,0.1,,,60", two empty
        // fields in the same columns.
        auto flags = row.find(',', row.find(',') + 1) + 1;  // under,over
        row.replace(flags, row.find(',', row.find(',', flags) + 1) - flags, ",");
        // The maxima and the marker column, the last six.
        std::size_t maxima = row.size();
        for (int column = 0; column < 6; ++column)
            maxima = row.rfind(',', maxima - 1);
        row.replace(maxima, std::string::npos, ",,,,,,");
        EXPECT_EQ(dump[i], "1,\"Site, 7\",Hall," + row) << i;
    }
}

// Written as the file is read, the CSV is the table of the whole file, and
// the JSON parses, for files that start without a test, end without their
// end item, are damaged or empty.
TEST_F(Tvkdump, StreamedFormsMatchTheWholeFilesContent)
{
    const std::string good = MakeMeasurement();
    const std::string bytes = Slurp(good);
    // Writes the bytes as given and returns the path, so a case can make its own file inside the
    // table below.
    auto write = [&](const std::string& name, const std::string& content) {
        std::ofstream(Path(name), std::ios::binary) << content;
        return Path(name);
    };
    IntervalRecord r{};
    r.levelA.F = 50.5f;
    std::string loose;  // intervals before any test, as after a Save As
    {
        CFile file;
        ASSERT_TRUE(file.OpenHost(Path("loose.tvk"), CFile::modeCreate | CFile::modeWrite));
        CArchive ar(file, CArchive::store);
        items::WriteInterval(ar, r);
        items::WriteMarker(ar, 3);
        items::WriteInterval(ar, r);
        items::WriteEnd(ar);
        ASSERT_TRUE(ar.Close());
        loose = Path("loose.tvk");
    }
    // The end item is a single byte, so dropping the last byte removes exactly that and is no
    // error. Offset 737 is the tag of the third interval; changing it damages the file after two
    // intervals and a marker. An empty file also counts as readable and exits with 0.
    const struct {
        std::string path;
        int exitCode;
    } cases[] = {
        {good, 0},
        {loose, 0},
        {write("noend.tvk", bytes.substr(0, bytes.size() - 1)), 0},
        {write("damaged.tvk", bytes.substr(0, 737) + "\x01" + bytes.substr(738)), 1},
        {write("empty.tvk", ""), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CFile file;
        ASSERT_TRUE(file.OpenHost(c.path, CFile::modeRead));
        CArchive ar(file, CArchive::load);
        // The expected content comes from reading the file whole in this process. The program's
        // output is then compared with it, also for the damaged file, where both must keep the
        // same part.
        const MeasurementFile whole = ReadMeasurementFile(ar);
        Result csv = Run(c.path + " --csv");
        EXPECT_EQ(csv.exitCode, c.exitCode) << csv.err;
        EXPECT_EQ(csv.out, formats::MeasurementCsv(whole));
        Result json = Run(c.path + " --json");
        EXPECT_EQ(json.exitCode, c.exitCode) << json.err;
        std::string error;
        auto parsed = formats::JsonValue::ParseObject(json.out, error);
        ASSERT_TRUE(parsed) << error << "\n" << json.out;
        // Has to stop the test on a mismatch, because the loop below uses the same index for both
        // lists.
        ASSERT_EQ(parsed->Find("tests")->Items().size(), whole.tests.size());
        for (std::size_t t = 0; t < whole.tests.size(); ++t) {
            const auto& test = parsed->Find("tests")->Items()[t];
            EXPECT_EQ(test.Find("number")->AsNumber(), whole.tests[t].number);
            EXPECT_EQ(test.Find("intervals")->Items().size(), whole.tests[t].intervals.size());
            EXPECT_EQ(test.Find("markers")->Items().size(), whole.tests[t].markers.size());
        }
        EXPECT_EQ(parsed->Find("markers")->Items().size(), whole.markers.size());
        EXPECT_EQ(parsed->Find("ended")->AsBool(), whole.ended);
        // The error key is present exactly when the whole-file reader reports an error.
        EXPECT_EQ(parsed->Find("error") != nullptr, !whole.error.empty());
    }
}

TEST_F(Tvkdump, JsonCarriesTheWholeStructure)
{
    Result r = Run(MakeMeasurement() + " --json");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The first marker takes offsets 0 and 1, which is why the first test is at offset 2. The key
    // order is part of the comparison.
    EXPECT_EQ(r.out.rfind("{\"markers\":[{\"number\":4,\"offset\":0}],\"tests\":[{\"job\":\"Job \\\"1\\\"\","
                          "\"area\":\"Hall\",\"number\":1,\"offset\":2,\"intervals\":[{\"levelA\":{\"pk\":0,\"I\":0,"
                          "\"F\":60,",
                          0),
              0u)
        << r.out.substr(0, 300);
    // A test's markers follow its intervals.
    EXPECT_NE(r.out.find("}],\"markers\":[{\"number\":7,\"afterIntervals\":2,\"offset\":735}]},{\"job\":\"Job\","),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\"ended\":true}\n"), std::string::npos);
    std::string error;
    auto parsed = formats::JsonValue::ParseObject(r.out, error);
    ASSERT_TRUE(parsed) << error;
    ASSERT_EQ(parsed->Find("tests")->Items().size(), 2u);
    EXPECT_EQ(parsed->Find("tests")->Items()[0].Find("intervals")->Items().size(), 3u);
    // A test without markers still carries the key, with an empty list.
    EXPECT_EQ(parsed->Find("tests")->Items()[1].Find("markers")->Items().size(), 0u);
}

TEST_F(Tvkdump, DamageNamesTheOffsetAndKeepsWhatCameBefore)
{
    std::string good = MakeMeasurement();
    // The path is the damaged file, the message must appear on stderr, and the last field is the
    // number of interval rows that must survive.
    struct Case {
        std::string path;
        const char* message;
        int intervalsListed;
    };
    // Errors name the start of the damaged item, not the bad byte. A cut at 490 leaves 100 of the
    // 345 bytes of the interval at 390, so the error says 390 and one interval is listed. Patches
    // at 391 and 392 are reported at 390 too. The table makes all its files before the first run,
    // which works because every length and offset in it is different.
    const Case cases[] = {
        {Truncated(good, 390 + 100), "offset 390: truncated interval item", 1},
        {Truncated(good, 20), "offset 2: truncated start-of-test item", 0},
        {Truncated(good, 736), "offset 735: truncated marker item", 2},
        {Patched(good, 390, 0x42), "offset 390: unknown item tag 0x42", 1},
        {Patched(good, 391, 2), "offset 390: interval item with a bad version byte", 1},
        {Patched(good, 392, 9), "offset 390: interval item with a bad version byte", 1},  // group version
        {Patched(good, 736, 12), "offset 735: marker number 12 is not 0 to 9", 2},
    };
    for (const auto& c : cases) {
        Result r = Run(c.path);
        EXPECT_EQ(r.exitCode, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // In this table no interval survives only where the start-of-test item itself is cut, and
        // then the test must not be listed either.
        EXPECT_EQ(r.out.find("test 1") != std::string::npos, c.intervalsListed > 0) << c.message;
        int listed = 0;
        // Counts interval rows by their start, a line break and nine blanks before the one-digit
        // number.
        for (std::size_t at = r.out.find("\n         "); at != std::string::npos;
             at = r.out.find("\n         ", at + 1))
            ++listed;
        EXPECT_EQ(listed, c.intervalsListed) << c.message << "\n" << r.out;
    }
    // A whole file with one byte added behind its end item.
    std::ofstream(dir.path() / "extra.tvk", std::ios::binary) << Slurp(good) << '\x85';
    Result extra = Run((dir.path() / "extra.tvk").string());
    EXPECT_EQ(extra.exitCode, 1);
    EXPECT_NE(extra.err.find("data after the end item"), std::string::npos) << extra.err;
}

TEST_F(Tvkdump, SettingsFilesOfEveryVersion)
{
    auto path = dir.path() / "settings.dat";
    // Writes the fields by hand in the layout of the given version: the version, 14 integers, the
    // constants, then the strings. modeCreate replaces the file of the previous version.
    auto write = [&](std::int32_t version) {
        CFile file;
        ASSERT_TRUE(file.OpenHost(path, CFile::modeCreate | CFile::modeWrite));
        CArchive ar(file, CArchive::store);
        ar.WriteI32(version);
        // Only the last integer is 2, so finding input as 2 shows that it was read from the last
        // place.
        for (int i = 0; i < 14; ++i)
            ar.WriteI32(i == 13 ? 2 : 1);
        // Versions 1 and 2 hold seven constants and later ones eight. For the older files the
        // output must end with 42.8 in the eighth place, printed as 42.799999999999997.
        for (int i = 0; i < (version >= 3 ? 8 : 7); ++i)
            ar.WriteF64(41.5);
        // Version 1 has no names, and its job must come out as "Untitled Job".
        if (version >= 2) {
            ar.WriteString("J");
            ar.WriteString("A");
        }
        if (version >= 4)
            ar.WriteString("\\My Documents\\d.tvk");
    };
    for (int version = 1; version <= 4; ++version) {
        write(version);
        Result r = Run(path.string() + " --json");
        ASSERT_EQ(r.exitCode, 0) << version << r.err;
        EXPECT_EQ(r.out.rfind("{\"version\":" + std::to_string(version) + ",", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("\"input\":2"), std::string::npos);
        EXPECT_NE(r.out.find(version >= 3 ? "41.5]" : "41.5,42.799999999999997]"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(version >= 2 ? "\"jobName\":\"J\"" : "\"jobName\":\"Untitled Job\""), std::string::npos);
        if (version == 4) {
            // JSON doubles each backslash and the C++ literal doubles it again, so four here stand
            // for one in the path.
            EXPECT_NE(r.out.find("\"dataPath\":\"\\\\My Documents\\\\d.tvk\""), std::string::npos) << r.out;
        }
    }
    // The file left by the loop is version 4. The version and 14 integers take 4 + 56 = 60 bytes,
    // so the second constant starts at 68 and a cut at 70 falls inside it. The error names 68, and
    // the version read before it is still listed.
    std::string cut = Slurp(path).substr(0, 70);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << cut;
    Result r = Run(path.string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("offset 68"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("settings version 4"), std::string::npos);
}

// Every value of a measurement file's first byte: never listed as settings,
// always a file error (1) naming the damage or the unknown kind.
TEST_F(Tvkdump, AMeasurementFileWithAnyFirstByteIsNeverTakenForSettings)
{
    IntervalRecord r{};
    const std::string good = MakeAwkward("J", r);
    // The file must begin with its test item, so that patching byte 0 replaces that tag and
    // nothing else.
    ASSERT_EQ(static_cast<unsigned char>(Slurp(good)[0]), items::kStartOfTest);
    // What the error must say after the path. As a marker, the tag takes the next byte as its
    // number, so reading goes on at offset 2. As an end item it is complete in one byte, which
    // leaves data at offset 1. An interval tag fails within the item at 0, and other values make
    // the file an unknown kind.
    auto expected = [](int first) -> std::string {
        switch (first) {
        case items::kInterval:
            return ": offset 0: ";
        case items::kMarker:
            return ": offset 2: unknown item tag";
        case items::kEnd:
            return ": offset 1: data after the end item";
        default:
            return ": not a measurement file or a settings file";
        }
    };
    for (int first = 0; first < 256; ++first) {
        if (first == items::kStartOfTest)
            continue;
        // Each value writes the same patched0.tvk, so the runs for one value must finish before
        // the next is written.
        const std::string path = Patched(good, 0, static_cast<char>(first));
        // The values a settings file could start with once passed, with --csv too.
        const bool smallVersion = first >= 1 && first <= 0x7F;
        for (const char* mode : {"", " --csv"}) {
            // The plain listing is tried for every value, --csv only for 1 to 127.
            if (*mode && !smallVersion)
                continue;
            Result dumped = Run(path + mode);
            EXPECT_EQ(dumped.exitCode, 1) << first << mode << ": " << dumped.err;
            EXPECT_EQ(dumped.out.find("settings"), std::string::npos) << first << mode;
            EXPECT_NE(dumped.err.find(path + expected(first)), std::string::npos)
                << first << mode << ": " << dumped.err;
        }
    }
}

TEST_F(Tvkdump, JsonStaysValidForNaNAndInfinities)
{
    IntervalRecord r{};
    r.levelA.F = std::numeric_limits<float>::quiet_NaN();
    r.levelZ.pk = std::numeric_limits<float>::infinity();
    Result m = Run(MakeAwkward("J", r) + " --json");
    ASSERT_EQ(m.exitCode, 0) << m.err;
    std::string error;
    auto parsed = formats::JsonValue::ParseObject(m.out, error);
    ASSERT_TRUE(parsed) << error << "\n" << m.out;
    const auto& interval = parsed->Find("tests")->Items()[0].Find("intervals")->Items()[0];
    // JSON has no notation for NaN or infinity, so both must become null for the output to parse.
    EXPECT_EQ(interval.Find("levelA")->Find("F")->type(), formats::JsonValue::Type::Null);
    EXPECT_EQ(interval.Find("levelZ")->Find("pk")->type(), formats::JsonValue::Type::Null);

    auto settings = dir.path() / "settings.dat";
    {
        PersistedSettings s;
        s.m_calibration[0] = std::numeric_limits<double>::quiet_NaN();
        s.m_calibration[1] = std::numeric_limits<double>::infinity();
        CFile file;
        ASSERT_TRUE(file.OpenHost(settings, CFile::modeCreate | CFile::modeWrite));
        CArchive ar(file, CArchive::store);
        settingsfile::Write(ar, s);
        ASSERT_TRUE(ar.Close());
    }
    // Constants that are not numbers make the file damaged; its JSON stays valid.
    Result s = Run(settings.string() + " --json");
    EXPECT_EQ(s.exitCode, 1) << s.err;
    // Offset 60 is where the constants begin, after the version and 14 integers of 4 bytes each.
    // Only the first bad constant is named, while the JSON shows both as null and goes on with the
    // third.
    EXPECT_NE(s.err.find("offset 60: the calibration constant of input 0 is not a usable number"), std::string::npos)
        << s.err;
    EXPECT_NE(s.out.find("\"calibration\":[null,null,42.799999999999997,"), std::string::npos) << s.out;
    EXPECT_TRUE(formats::JsonValue::ParseObject(s.out, error)) << error;
}

// A NUL in a name is escaped, not the end of the listing; a huge level is
// printed in full, its row whole.
TEST_F(Tvkdump, ListingEscapesNamesAndPrintsHugeValuesInFull)
{
    IntervalRecord r{};
    r.levelA.F = 3.4e38f;
    r.dose = -3.4e38f;
    // The length is given because a string built from the literal alone would end at the NUL: 5 +
    // 1 + 5 = 11 characters.
    Result l = Run(MakeAwkward(std::string("Night\0shift", 11), r));
    ASSERT_EQ(l.exitCode, 0) << l.err;
    std::vector<std::string> lines = Lines(l.out);
    ASSERT_EQ(lines.size(), 5u) << l.out;
    EXPECT_EQ(lines[0], "test 1  job \"Night\\x00shift\"  area \"Yard\"");
    // These are the exact digits of the float nearest to 3.4e38, 39 before the point. The value is
    // wider than its column and pushes the rest to the right, but the later columns must all still
    // be there.
    EXPECT_EQ(lines[2],
              "         1 339999995214436424907732413799364296704.0    0.0    0.0    0.0    0.0    0.0    "
              "0.0 -339999995214436424907732413799364296704.0000");
    EXPECT_EQ(lines[3], "  1 intervals (0.1 s)");
    EXPECT_EQ(lines[4], "end");
}

// A pipe, a FIFO or /dev/stdin is read to its end: the listing is that of
// the file itself, and damage or a stranger is found as in a file.
TEST_F(Tvkdump, ReadsAPipeToItsEnd)
{
    std::string good = MakeMeasurement();
    Result direct = Run(good);
    ASSERT_EQ(direct.exitCode, 0) << direct.err;
    // TVKDUMP must expand to a string literal, since it is joined here with the literals beside
    // it.
    for (const std::string& command :
         {"cat " + good + " | " TVKDUMP " /dev/stdin", "cat " + good + " | " TVKDUMP " -", TVKDUMP " - <" + good}) {
        Result r = RunProgram(command, "", dir.path());
        EXPECT_EQ(r.exitCode, 0) << command << "\n" << r.err;
        EXPECT_EQ(r.out, direct.out) << command;
        EXPECT_EQ(r.err, "") << command;
    }
    // The arguments are put after the whole command, so they reach tvkdump, the last program of
    // the pipe.
    Result csv = RunProgram("cat " + good + " | " TVKDUMP, "- --csv", dir.path());
    EXPECT_EQ(csv.out, Run(good + " --csv").out);

    // The same cut as in the damage test above. Only the name differs: the message says standard
    // input where a path would stand.
    Result cut = RunProgram("cat " + Truncated(good, 490) + " | " TVKDUMP, "-", dir.path());
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_EQ(cut.err, "tvkdump: standard input: offset 390: truncated interval item\n");

    // Bytes that are no file of ours, from a pipe and from an endless device.
    std::string noise(200000, '\0');
    std::mt19937 random(7);
    for (char& c : noise)
        c = static_cast<char>(random());
    // Sets the first byte to a value that starts no known file, whatever the generator put there.
    // Further down it becomes an interval tag, and the same noise must then be reported as damage
    // at offset 0.
    noise[0] = 0x13;
    std::ofstream(Path("noise.bin"), std::ios::binary) << noise;
    Result stranger = RunProgram("cat " + Path("noise.bin") + " | " TVKDUMP, "-", dir.path());
    EXPECT_EQ(stranger.exitCode, 1);
    EXPECT_EQ(stranger.err, "tvkdump: standard input: not a measurement file or a settings file\n");
    noise[0] = static_cast<char>(items::kInterval);
    std::ofstream(Path("noise.bin"), std::ios::binary | std::ios::trunc) << noise;
    Result damaged = RunProgram("cat " + Path("noise.bin") + " | " TVKDUMP, "-", dir.path());
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_EQ(damaged.err.rfind("tvkdump: standard input: offset 0: ", 0), 0u) << damaged.err;
    // This device never ends, so the run finishes only if tvkdump stops reading by itself. Its
    // bytes differ each time, so only the exit code can be checked.
    EXPECT_EQ(Run("/dev/urandom").exitCode, 1);
}

TEST_F(Tvkdump, AFileWithoutItsEndItemIsListedWithAWarning)
{
    std::string good = MakeMeasurement();
    // Leaves out just the one-byte end item. The length, 1462, also becomes part of the file name
    // that the warning must show.
    const std::size_t length = Slurp(good).size() - 1;
    Result r = Run(Truncated(good, length));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("(no end item)\n"), std::string::npos) << r.out;
    // The warning goes to stderr while the exit code stays 0, and nothing else may be printed
    // there.
    EXPECT_EQ(r.err,
              "tvkdump: warning: " + Path("cut" + std::to_string(length) + ".tvk") +
                  ": no end item: a data file still being written, or a file cut short\n");
}

// Each command line, what it exits with and the one line it prints (a
// command-line error adds a hint to --help, nothing more).
TEST_F(Tvkdump, CommandLinesTheirExitCodesAndTheLineEachPrints)
{
    std::string good = MakeMeasurement();
    std::ofstream(Path("notes.txt")) << "shopping list\n";
    auto settings = dir.path() / "settings.dat";
    {
        CFile file;
        ASSERT_TRUE(file.OpenHost(settings, CFile::modeCreate | CFile::modeWrite));
        CArchive ar(file, CArchive::store);
        settingsfile::Write(ar, PersistedSettings{});
        ASSERT_TRUE(ar.Close());
    }
    struct Case {
        std::string args;
        int exitCode;
        std::string line;  // the first line on stderr, or on stdout for a success
    };
    // Exit code 2 is for command lines that cannot be carried out, 1 for files that cannot be read
    // in full. --csv on a settings file gives 2, because the option does not suit the file, which
    // is itself sound.
    const Case cases[] = {
        {"--version", 0, "tvkdump (TVK-7 for Linux) " TVK_VERSION},
        {"--help", 0, "usage: tvkdump FILE [--csv | --json]"},
        {"", 2, "tvkdump: no file given"},
        {good + " --xml", 2, "tvkdump: unknown option --xml"},
        {good + " --csv --json", 2, "tvkdump: --csv or --json, not both"},
        {good + " --csv=yes", 2, "tvkdump: --csv takes no value"},
        {good + " " + good, 2, "tvkdump: more than one file: " + good + " and " + good},
        {settings.string() + " --csv", 2,
         "tvkdump: " + settings.string() + " is a settings file; --csv is for measurement files"},
        {Path("none.tvk"), 1, "tvkdump: " + Path("none.tvk") + ": no such file"},
        {dir.path().string(), 1, "tvkdump: " + dir.path().string() + ": is a directory"},
        {Path("notes.txt"), 1, "tvkdump: " + Path("notes.txt") + ": not a measurement file or a settings file"},
        {Patched(good, 390, 0x42), 1, "tvkdump: " + Path("patched390.tvk") + ": offset 390: unknown item tag 0x42"},
    };
    for (const auto& c : cases) {
        Result r = Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
        std::vector<std::string> lines = Lines(c.exitCode == 0 ? r.out : r.err);
        ASSERT_FALSE(lines.empty()) << c.args;
        EXPECT_EQ(lines[0], c.line) << c.args;
        if (c.exitCode != 0) {
            // An error of the command line prints its message and the hint, an error of the file
            // its message alone.
            EXPECT_EQ(lines.size(), c.exitCode == 2 ? 2u : 1u) << c.args << "\n" << r.err;
        }
        // Empty output is required only for code 2. A damaged file exits with 1 after listing what
        // came before the damage.
        if (c.exitCode == 2) {
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(lines[1], "Try 'tvkdump --help' for more information.");
        }
    }
}

}  // namespace
