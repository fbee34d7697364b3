// The measurement report, read back with an HTML parser: every section and
// its figures against a measurement made here, and tvk7-report's options,
// outputs and errors.
#include "analysis/IntervalRecord.h"
#include "formats/MeasurementReport.h"
#include "formats/MeasurementSidecarData.h"
#include "formats/ReportText.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "storage/MeasurementItems.h"
#include "storage/MeasurementReader.h"
#include "storage/SettingsFile.h"
#include "tests/support/HtmlDocument.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

// Test 1 (2000 intervals, 200 s from 17:30:30 local, UTC+1): LAeq 60 dB but
// 90 dB from 50 to 60 s (excluded, for a dog) and 70 dB from 100 s on; a
// marker at 120 s; two events. Test 2: 30 intervals of 65 dB, no clock.
constexpr std::int64_t kStartMs = 1798993830000;  // 2027-01-03T16:30:30Z
// Holds each character that HTML treats specially: <, >, &, and both quotes. It goes into the
// sidecar as the reason of the excluded span and must come back from the parsed page unchanged.
const char* const kReason = "dog <barking> & \"kids\" 'next door'";
const char* const kDetail = "marker <3> & more";

// E and Db are inverses. Expected mean levels are built by adding E of each interval's level,
// dividing by the count and taking Db of the result.
double E(double db) { return std::pow(10.0, db / 10.0); }
double Db(double energy) { return 10.0 * std::log10(energy); }

// Intervals last 0.1 s, so indices 500 to 599 are the loud span from 50 to 60 s, and 1000 is the
// step at 100 s.
float LevelOf(int i) { return i >= 500 && i < 600 ? 90.0f : i < 1000 ? 60.0f : 70.0f; }

// Writes the items in file order: a start, its intervals and markers, the next start with its
// intervals, then the end. The expected figures in the tests below all follow from the levels set
// here, so a change to one needs a change to the others.
void WriteMeasurement(const fs::path& path)
{
    CFile file;
    ASSERT_TRUE(file.OpenHost(path, CFile::modeCreate | CFile::modeWrite));
    CArchive ar(file, CArchive::store);
    items::WriteStartOfTest(ar, "Job <A> & \"B\"", "Hall 'one'", 1);
    for (int i = 0; i < 2000; ++i) {
        IntervalRecord r{};
        const float L = LevelOf(i);
        r.levelA.eqs = L;
        // The fixed distances from L let each figure be told apart: LAF lies 2 dB, LCeq 3 dB and
        // LZeq 5 dB above LAeq in every interval of this test.
        r.levelA.F = L + 2;
        r.levelA.S = L;
        r.levelC.eqs = L + 3;
        r.levelZ.eqs = L + 5;
        // The highest peak lies in the excluded span and the next one outside it, so LCpeak must
        // read 100 dB with the span and 95 dB without.
        r.levelC.pks = (i >= 500 && i < 600) ? 100.0f : i == 1500 ? 95.0f : 80.0f;
        for (int k = 0; k < kBandCount; ++k)
            r.bandEqs[k] = r.bandEq[k] = 40.0f + 2.0f * static_cast<float>(k);
        items::WriteInterval(ar, r);
        // A marker has no time of its own here; its place after 1200 intervals puts it at 120 s.
        if (i == 1199)
            items::WriteMarker(ar, 3);
    }
    items::WriteStartOfTest(ar, "Job 2", "Yard", 2);
    for (int i = 0; i < 30; ++i) {
        IntervalRecord r{};
        // The C and Z levels and the bands of the second test stay 0.
        r.levelA.eqs = r.levelA.F = r.levelA.S = 65.0f;
        items::WriteInterval(ar, r);
    }
    // A file without this item is reported as having no end item.
    items::WriteEnd(ar);
    // Closing flushes what the archive still buffers, so a write that fails late shows up here.
    ASSERT_TRUE(ar.Close());
}

formats::MeasurementSidecarData Sidecar()
{
    formats::MeasurementSidecarData d;
    CalibrationEntry before;
    before.kind = CalibrationEntry::Kind::check;
    // 830 s before the start of test 1, which is 16:16:40Z.
    before.time = 1798993000;
    before.inputName = "JX7M";
    before.calibratorDb = 94.0;
    before.readingDb = 94.2;
    before.constantBefore = before.constantAfter = 42.8;
    // The later check differs in its time and reading alone, so the drift comes from the readings:
    // 94.9 less 94.2 is 0.7 dB.
    CalibrationEntry after = before;
    after.time = 1798994200;
    after.readingDb = 94.9;
    d.checks.before = before;
    d.checks.after = after;
    // The start time and the offset from UTC in seconds. Test 2 gets no such entry, which is what
    // leaves it without a clock in the report.
    d.tests.push_back({1, kStartMs, 3600});
    formats::MeasurementEvent level;
    level.test = 1;
    level.number = 1;
    level.trigger = "level";
    level.detail = "LAF above 85.0 dB for 1.0 s";
    level.start_s = 12.3;
    level.duration_s = 2.1;
    level.maximum = 91.2;
    level.LAeq = 88.0;
    level.clip = "m-event001.wav";
    // This event gets no clip, so the report has to say that none was kept.
    formats::MeasurementEvent marker;
    marker.test = 1;
    marker.number = 2;
    marker.trigger = "marker";
    marker.detail = kDetail;
    marker.start_s = 150.0;
    marker.maximum = 72.0;
    marker.LAeq = 70.0;
    d.events = {level, marker};
    // The span covers exactly the 100 loud intervals, leaving 1900 of test 1's 2000.
    d.excluded.push_back({1, ExcludedSpan{50.0, 60.0, kReason}});
    return d;
}

// The rows of a section's first table, keyed by their first cell.
std::map<std::string, std::vector<std::string>> Keyed(const HtmlDocument& doc, const std::string& section)
{
    std::map<std::string, std::vector<std::string>> rows;
    // The header row comes along under its own first cell, so the map has one entry more than the
    // table has data rows. If two rows share a first cell, the later one wins.
    for (std::vector<std::string>& row : doc.Rows("//section[@id='" + section + "']/table[1]"))
        if (!row.empty()) {
            // The key is copied before the erase shifts the cells. Index 0 of a stored row is
            // therefore the table's second column.
            std::string key = row.front();
            row.erase(row.begin());
            rows[key] = row;
        }
    return rows;
}

// Formats an expected level as the report's figures show it: one decimal and the unit.
std::string Level(double db)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dB", db);
    return text;
}

std::size_t Count(const std::string& text, char c)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

// Calls the report function directly, without the program. SetUp writes the measurement to disk
// and reads it back, so each test works on what the reader returns; Make joins it with a new
// sidecar and the given options, and the test parses the resulting page. Tests that need other
// options change the copy that Options returns.
class Report : public ::testing::Test {
protected:
    void SetUp() override
    {
        tvk = dir.path() / "m.tvk";
        WriteMeasurement(tvk);
        CFile file;
        ASSERT_TRUE(file.OpenHost(tvk, CFile::modeRead));
        CArchive ar(file, CArchive::load);
        measurement = ReadMeasurementFile(ar);
        ASSERT_TRUE(measurement.error.empty()) << measurement.error;
    }
    std::string Make(const formats::ReportOptions& options) const
    {
        return formats::MeasurementReportHtml(measurement, Sidecar(), options);
    }
    formats::ReportOptions Options() const
    {
        formats::ReportOptions o;
        o.name = "m.tvk";
        // One-minute periods, short enough for the 200 s of test 1 to fall into several.
        o.period_s = 60;
        o.settingsUnknown = "none was given.";
        return o;
    }

    TempDir dir;
    fs::path tvk;
    MeasurementFile measurement;
};

TEST_F(Report, HoldsEverySectionWithItsHeading)
{
    const std::string html = Make(Options());
    const HtmlDocument doc(html);
    ASSERT_TRUE(doc.Parsed());
    // Three sections for the whole file, then one for each test and eight within it: 21 ids in
    // all.
    std::vector<std::string> ids = {"overview", "checks", "settings"};
    for (const char* test : {"test-1", "test-2"}) {
        ids.emplace_back(test);
        for (const char* part :
             {"figures", "history", "spectrum", "periods", "dosimeters", "events", "markers", "excluded"})
            ids.push_back(std::string(test) + "-" + part);
    }
    for (const std::string& id : ids) {
        const auto sections = doc.Nodes("//section[@id='" + id + "']");
        ASSERT_EQ(sections.size(), 1u) << id;
        // The path starts at the section, so the heading must be the section's own child and not
        // one of a section nested in it.
        EXPECT_FALSE(doc.Texts("./*[self::h2 or self::h3][1]", sections[0]).empty()) << id;
    }
    // Nothing to fetch: no script, no link out, no source elsewhere.
    EXPECT_TRUE(doc.Nodes("//script|//link|//iframe|//img|//*[@src]|//*[@href]").empty());
    // The styling is part of the page, as the page may not link to any.
    EXPECT_EQ(doc.Nodes("//style").size(), 1u);
}

TEST_F(Report, TestsWithTheirDatesAndDurations)
{
    const HtmlDocument doc(Make(Options()));
    const auto rows = Keyed(doc, "overview");
    ASSERT_EQ(rows.count("1"), 1u);
    // The end and the duration follow from the count: 2000 intervals of 0.1 s are 200 s, or 3 min
    // 20 s after 17:30:30. Of the last three counts, the 2 is the events.
    const std::vector<std::string> one = {"Job <A> & \"B\"",
                                          "Hall 'one'",
                                          "2027-01-03 17:30:30 +01:00",
                                          "2027-01-03 17:33:50 +01:00",
                                          "0:03:20.0",
                                          "2000",
                                          "1",
                                          "2",
                                          "1"};
    EXPECT_EQ(rows.at("1"), one);
    ASSERT_EQ(rows.count("2"), 1u);
    // Index 2 is the start and index 4 the duration; 30 intervals make 3 s even when the start is
    // unknown.
    EXPECT_EQ(rows.at("2")[2], "start not recorded");
    EXPECT_EQ(rows.at("2")[4], "0:00:03.0");
    EXPECT_EQ(doc.Texts("//section[@id='test-1']/h2")[0], "Test 1: Job <A> & \"B\", Hall 'one'");
}

TEST_F(Report, LevelsWithAndWithoutTheExcludedSpan)
{
    const HtmlDocument doc(Make(Options()));
    const auto rows = Keyed(doc, "test-1-figures");
    // The 100 loud intervals dominate: about 77.4 dB with them and 67.6 dB without.
    const double all = Db((500 * E(60) + 100 * E(90) + 400 * E(60) + 1000 * E(70)) / 2000);
    const double kept = Db((900 * E(60) + 1000 * E(70)) / 1900);
    // The first figure is over all intervals, the second over those that are kept.
    EXPECT_EQ(rows.at("LAeq"), (std::vector<std::string>{Level(all), Level(kept)}));
    // An offset that is the same in every interval passes unchanged through an energy mean.
    EXPECT_EQ(rows.at("LCeq"), (std::vector<std::string>{Level(all + 3), Level(kept + 3)}));
    EXPECT_EQ(rows.at("LZeq"), (std::vector<std::string>{Level(all + 5), Level(kept + 5)}));
    EXPECT_EQ(rows.at("LAFmax"), (std::vector<std::string>{"92.0 dB", "72.0 dB"}));
    EXPECT_EQ(rows.at("LAFmin"), (std::vector<std::string>{"62.0 dB", "62.0 dB"}));
    EXPECT_EQ(rows.at("LCpeak"), (std::vector<std::string>{"100.0 dB", "95.0 dB"}));
    EXPECT_EQ(rows.at("Time counted"), (std::vector<std::string>{"0:03:20.0", "0:03:10.0"}));
    EXPECT_EQ(rows.at("Intervals"), (std::vector<std::string>{"2000", "1900"}));
    // Kept: 1000 of 1900 intervals at 70 dB, 900 at 60.
    EXPECT_EQ(rows.at("L10")[1], "70.0 dB");
    // 70 dB is held for 53 % of the kept time: enough for the level exceeded 10 % of the time, too
    // little for the one exceeded 90 %.
    EXPECT_EQ(rows.at("L90")[1], "60.0 dB");
    // All: the dog's tenth of a minute is 5 % of the time.
    EXPECT_EQ(rows.at("L90")[0], "60.0 dB");
    const auto two = Keyed(doc, "test-2-figures");
    // Test 2 has no excluded span, so both columns agree.
    EXPECT_EQ(two.at("LAeq"), (std::vector<std::string>{"65.0 dB", "65.0 dB"}));
}

TEST_F(Report, PeriodsAlignedToTheClockOrToTheStart)
{
    const HtmlDocument doc(Make(Options()));
    const auto rows = doc.Rows("//section[@id='test-1-periods']/table");
    ASSERT_EQ(rows.size(), 5u);  // the header and four periods
    struct Expected {
        std::string start, end, counted;
        // The times counted are 30, 50, 60 and 50 s, together the 190 s that are kept. The first
        // period is cut by the start at half a minute, the second loses the excluded 10 s, and the
        // last ends with the test. The third mixes 10 s of 60 dB with 50 s of 70 dB, which makes
        // 69.3 dB.
        double LAeq;
    } expected[] = {
        {"2027-01-03 17:30:30", "2027-01-03 17:31:00", "0:00:30.0", 60.0},
        {"2027-01-03 17:31:00", "2027-01-03 17:32:00", "0:00:50.0", 60.0},
        {"2027-01-03 17:32:00", "2027-01-03 17:33:00", "0:01:00.0", Db((100 * E(60) + 500 * E(70)) / 600)},
        {"2027-01-03 17:33:00", "2027-01-03 17:33:50", "0:00:50.0", 70.0},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        const std::vector<std::string>& row = rows[i + 1];
        ASSERT_GE(row.size(), 4u);
        EXPECT_EQ(row[0], expected[i].start) << i;
        EXPECT_EQ(row[1], expected[i].end) << i;
        EXPECT_EQ(row[2], expected[i].counted) << i;
        // The cells hold the bare number, so the unit is added before comparing.
        EXPECT_EQ(row[3] + " dB", Level(expected[i].LAeq)) << i;
    }
    // Test 2 has no clock: one period from its start.
    const auto two = doc.Rows("//section[@id='test-2-periods']/table");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1][0], "0:00:00.0");
    EXPECT_EQ(two[1][1], "0:00:03.0");
    EXPECT_EQ(two[1][3], "65.0");
}

TEST_F(Report, EventsMarkersAndSpansWithTheirTextEscaped)
{
    const std::string html = Make(Options());
    const HtmlDocument doc(html);
    const auto events = doc.Rows("//section[@id='test-1-events']/table");
    ASSERT_EQ(events.size(), 3u);
    // 12.3 s after 17:30:30 is 17:30:42.3, and the clock time drops the fraction.
    EXPECT_EQ(events[1],
              (std::vector<std::string>{"1", "level", "LAF above 85.0 dB for 1.0 s", "0:00:12.3", "2027-01-03 17:30:42",
                                        "0:00:02.1", "91.2 dB", "88.0 dB", "m-event001.wav"}));
    EXPECT_EQ(events[2][2], kDetail);
    EXPECT_EQ(events[2][8], "none kept");

    const auto markers = doc.Rows("//section[@id='test-1-markers']/table");
    ASSERT_EQ(markers.size(), 2u);
    // The marker's number as written into the file, then its place after 1200 intervals.
    EXPECT_EQ(markers[1], (std::vector<std::string>{"3", "0:02:00.0", "2027-01-03 17:32:30"}));

    const auto spans = doc.Rows("//section[@id='test-1-excluded']/table");
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[1], (std::vector<std::string>{"0:00:50.0", "0:01:00.0", "0:00:10.0", "100", kReason}));
    // The user's text is text: never markup of the page.
    EXPECT_EQ(html.find("<barking>"), std::string::npos);
    // Searches the raw page, since unescaped text could vanish into markup once it is parsed.
    EXPECT_EQ(html.find("<3>"), std::string::npos);
    EXPECT_EQ(html.find("<A>"), std::string::npos);
    // The parser lowercases tag names, so a job name let through as "<A>" would show up as an "a"
    // element.
    EXPECT_TRUE(doc.Nodes("//barking|//a").empty());
    // The chart names the span's reason too.
    const auto titles = doc.Texts("//section[@id='test-1-history']//rect[@class='excluded']/title");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], std::string("excluded: ") + kReason);
    // Without events the section holds a paragraph.
    EXPECT_FALSE(doc.Texts("//section[@id='test-2-events']/p").empty());
}

TEST_F(Report, HistoryDrawsOneStrokeAColumnAndTheLeqLine)
{
    const HtmlDocument doc(Make(Options()));
    struct Case {
        const char* section;
        // 2000 intervals are drawn in 800 columns, while the 30 of test 2 get one column each.
        std::size_t columns;
    } cases[] = {{"test-1-history", 800}, {"test-2-history", 30}};
    for (const Case& c : cases) {
        const auto svgs = doc.Nodes(std::string("//section[@id='") + c.section + "']/svg");
        ASSERT_EQ(svgs.size(), 1u) << c.section;
        EXPECT_EQ(HtmlDocument::Attribute(svgs[0], "data-columns"), std::to_string(c.columns));
        const auto band = doc.Nodes(".//path[@class='laf']", svgs[0]);
        const auto line = doc.Nodes(".//path[@class='laeq']", svgs[0]);
        ASSERT_EQ(band.size(), 1u);
        ASSERT_EQ(line.size(), 1u);
        const std::string d = HtmlDocument::Attribute(band[0], "d");
        // Each column is a separate vertical stroke: one move to its place and one V along it.
        EXPECT_EQ(Count(d, 'M'), c.columns) << c.section;
        EXPECT_EQ(Count(d, 'V'), c.columns) << c.section;
        const std::string l = HtmlDocument::Attribute(line[0], "d");
        EXPECT_EQ(Count(l, 'M'), 1u) << c.section;
        // The Leq line is a single unbroken path, so each column after the first adds one L.
        EXPECT_EQ(Count(l, 'L'), c.columns - 1) << c.section;
    }
    const auto svg = doc.Nodes("//section[@id='test-1-history']/svg")[0];
    EXPECT_EQ(doc.Nodes(".//g[@class='marker']", svg).size(), 1u);
    EXPECT_EQ(doc.Nodes(".//g[@class='event']", svg).size(), 2u);
    // Clock labels on the time axis of a test whose start is known.
    const auto labels = doc.Texts(".//text[@class='axis']", svg);
    // Half a minute after the start, so the labels stand on whole minutes of the clock and not on
    // whole minutes of the test.
    EXPECT_NE(std::find(labels.begin(), labels.end(), "17:31:00"), labels.end());
}

TEST_F(Report, SpectrumOfTheKeptIntervals)
{
    const HtmlDocument doc(Make(Options()));
    const auto rows = Keyed(doc, "test-1-spectrum");
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kBandCount) + 1);  // and the header
    // Each band has the same level in every interval, so the mean is that level whichever
    // intervals are kept: 40 dB for band 0, 42 dB for band 1 and so on.
    for (int k = 0; k < kBandCount; ++k)
        EXPECT_EQ(rows.at(BandLabel(k)), (std::vector<std::string>{Level(40.0 + 2 * k)})) << BandLabel(k);
    const auto svg = doc.Nodes("//section[@id='test-1-spectrum']/svg");
    ASSERT_EQ(svg.size(), 1u);
    EXPECT_EQ(doc.Nodes(".//rect[@class='bar']", svg[0]).size(), static_cast<std::size_t>(kBandCount));
}

TEST_F(Report, DosimetersOverTheKeptIntervals)
{
    const HtmlDocument doc(Make(Options()));
    const auto rows = doc.Rows("//section[@id='test-1-dosimeters']/table");
    ASSERT_FALSE(rows.empty());
    // No dosimeters are given in the options, so these are the report's defaults.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Figure", "1: meter", "2: osha-pel", "3: niosh", "4: iso"}));
    const auto keyed = Keyed(doc, "test-1-dosimeters");
    // ISO: 85 dB, 3 dB, no threshold, over each interval's LAeq, 190 s kept.
    const double sum = 0.1 * (900 * std::pow(2.0, (60 - 85) / 3.0) + 1000 * std::pow(2.0, (70 - 85) / 3.0));
    // The sum is the time at 85 dB that would give the same dose. 1000 intervals at 70 dB count
    // 1/32 each and the 900 at 60 dB far less, together about 3.4 s; spread over 190 s that is
    // 67.6 dB. Index 3 is the fourth dosimeter, as Keyed has taken the first cell away.
    EXPECT_EQ(keyed.at("Lavg")[3], Level(85 + 3 * std::log2(sum / 190.0)));
    EXPECT_EQ(keyed.at("Threshold")[3], "none");
    // The meter's rule counts nothing below its 80 dB threshold.
    EXPECT_EQ(keyed.at("Dose")[0], "0.00 %");
    // No dose means no average level to take a logarithm of, so a dash stands in its place.
    EXPECT_EQ(keyed.at("Lavg")[0], "\u2013");
    EXPECT_EQ(keyed.at("Exchange rate")[0], "5 dB");
}

TEST_F(Report, ChecksAndTheirDrift)
{
    const HtmlDocument doc(Make(Options()));
    const auto rows = Keyed(doc, "checks");
    EXPECT_EQ(rows.at("before"),
              (std::vector<std::string>{"2027-01-03T16:16:40Z", "JX7M", "94.0 dB", "94.2 dB", "0.20 dB", "42.80 dB"}));
    // The reading less the calibrator's level: 94.9 - 94.0.
    EXPECT_EQ(rows.at("after")[4], "0.90 dB");
    const auto terms = doc.Texts("//section[@id='checks']/dl/dd");
    ASSERT_EQ(terms.size(), 2u);
    // The later deviation less the earlier one, 0.90 - 0.20, signed so that the direction can be
    // seen. It passes the 0.5 dB limit, which the next term reports.
    EXPECT_EQ(terms[0], "+0.70 dB (after less before)");
    EXPECT_EQ(terms[1], "drifted: more than 0.5 dB");
}

TEST_F(Report, SettingsKnownOrSaidNotToBe)
{
    {
        const HtmlDocument doc(Make(Options()));
        const auto notes = doc.Texts("//section[@id='settings']/p");
        ASSERT_EQ(notes.size(), 1u);
        // The text from the options follows a fixed beginning.
        EXPECT_EQ(notes[0], "Not known: none was given.");
        EXPECT_TRUE(doc.Nodes("//section[@id='settings']/table").empty());
    }
    formats::ReportOptions o = Options();
    formats::InstrumentSettings is;
    is.source = "root/settings.dat";
    is.settings.m_input = 2;
    // Set at the selected input's own index, so the report has to look the constant up by the
    // selection rather than take the first one.
    is.settings.m_calibration[2] = 41.25;
    is.read.version = 4;
    is.read.complete = true;
    o.settings = is;
    const HtmlDocument doc(Make(o));
    const auto rows = Keyed(doc, "settings");
    EXPECT_EQ(rows.at("Selected input")[0], "2");
    EXPECT_EQ(rows.at("Calibration constant of the selected input")[0], "41.25 dB");
}

TEST_F(Report, ATestWithoutIntervalsStillHasItsSections)
{
    MeasurementFile file;
    file.tests.emplace_back();
    // A number other than its position, which shows that the section ids use the test's number.
    file.tests.back().number = 7;
    file.tests.back().job = "Empty";
    file.ended = false;
    // The sidecar is empty too, so nothing from there can fill the sections.
    const HtmlDocument doc(formats::MeasurementReportHtml(file, {}, Options()));
    ASSERT_TRUE(doc.Parsed());
    for (const char* part :
         {"figures", "history", "spectrum", "periods", "dosimeters", "events", "markers", "excluded"})
        EXPECT_EQ(doc.Nodes(std::string("//section[@id='test-7-") + part + "']").size(), 1u) << part;
    // With no interval to average, both columns show a dash instead of a number.
    EXPECT_EQ(Keyed(doc, "test-7-figures").at("LAeq"), (std::vector<std::string>{"\u2013", "\u2013"}));
    EXPECT_TRUE(doc.Nodes("//section[@id='test-7-history']/svg").empty());
    EXPECT_TRUE(doc.Nodes("//section[@id='test-7-spectrum']//rect[@class='bar']").empty());
    // The file without its end item says so.
    const auto notes = doc.Texts("//section[@id='overview']/p");
    ASSERT_FALSE(notes.empty());
    EXPECT_NE(notes[0].find("no end item"), std::string::npos) << notes[0];
}

TEST(ReportText, UserTextStaysText)
{
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a<b>&\"c\"'d'", "a&lt;b&gt;&amp;&quot;c&quot;&#39;d&#39;"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
        {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong \xC0\xBC", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"bell\a tab\t line\n", "bell tab\t line\n"},
    };
    // Valid UTF-8 passes unchanged, and each byte that cannot be decoded becomes one U+FFFD, so a
    // character cut after two bytes gives two. The overlong pair C0 BC would stand for "<" if
    // decoded loosely. Control characters are dropped, except for tab and newline.
    for (const Case& c : cases)
        EXPECT_EQ(formats::reporttext::Html(c.in), c.out) << c.in;
}

TEST(ReportText, TimesAndLevels)
{
    using namespace formats::reporttext;
    EXPECT_EQ(Elapsed(0), "0:00:00.0");
    // 1 h, 2 min and 3.46 s, rounded to tenths.
    EXPECT_EQ(Elapsed(3723.46), "1:02:03.5");
    // An elapsed time does not wrap at a day, unlike TimeOfDay below.
    EXPECT_EQ(Elapsed(90000), "25:00:00.0");
    EXPECT_EQ(LocalDateTime(kStartMs, 3600), "2027-01-03 17:30:30 +01:00");
    // Offsets west of UTC with a half hour: the sign applies to the hours and minutes together.
    EXPECT_EQ(LocalDateTime(kStartMs, -(5 * 3600 + 1800)), "2027-01-03 11:00:30 -05:30");
    // A time before 1970 must round down to its day, not towards zero.
    EXPECT_EQ(LocalDateTime(-1000, 0), "1969-12-31 23:59:59 +00:00");
    // 2000 was a leap year although it ends a century.
    EXPECT_EQ(LocalDateTimeShort(951782400000, 0), "2000-02-29 00:00:00");
    EXPECT_EQ(TimeOfDay(86400 + 61, true), "00:01:01");
    // Qualified because a plain Level would find this file's own helper, which adds the unit. A
    // small negative value must not come out as "-0.0".
    EXPECT_EQ(formats::reporttext::Level(-0.04), "0.0");
    EXPECT_EQ(formats::reporttext::Level(NAN), "\u2013");
    // The level of zero energy is minus infinity, and it is shown like a missing one.
    EXPECT_EQ(formats::reporttext::Level(-INFINITY), "\u2013");
}

// ---- the program

class ReportProgram : public ::testing::Test {
protected:
    // Puts the measurement and its sidecar side by side under the same stem, which is how the
    // program finds the sidecar without being told.
    void SetUp() override
    {
        tvk = dir.path() / "m.tvk";
        WriteMeasurement(tvk);
        std::string error;
        std::ofstream(dir.path() / "m.json") << formats::SidecarJson(Sidecar());
    }
    ProgramResult Run(const std::string& args, const std::string& env = "")
    {
        // The assignment goes in front of the program's name, so it holds for that one run and
        // leaves this process's environment as it was.
        return RunProgram(env + (env.empty() ? "" : " ") + TVK7_REPORT, args, dir.path());
    }
    // Single quotes keep the spaces in names such as "My Documents" within one argument. The path
    // itself must hold no single quote.
    std::string Q(const fs::path& p) const { return "'" + p.string() + "'"; }

    TempDir dir;
    fs::path tvk;
};

TEST_F(ReportProgram, WritesTheReportBesideTheMeasurement)
{
    // Read before the run, to show afterwards that the program left its input as it was.
    const std::string sidecar = Slurp(dir.path() / "m.json");
    const ProgramResult r = Run(Q(tvk) + " --period 60s");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Slurp(dir.path() / "m.json"), sidecar);
    const HtmlDocument doc(Slurp(dir.path() / "m.html"));
    ASSERT_TRUE(doc.Parsed());
    // The sidecar beside it was read: its span, its clock.
    EXPECT_EQ(Keyed(doc, "test-1-figures").at("Intervals")[1], "1900");
    EXPECT_EQ(doc.Rows("//section[@id='test-1-periods']/table").size(), 5u);
    EXPECT_EQ(doc.Rows("//section[@id='test-1-excluded']/table").at(1).at(4), kReason);
    // The default period is a quarter of an hour.
    ASSERT_EQ(Run(Q(tvk) + " -o " + Q(dir.path() / "q.html")).exitCode, 0);
    const HtmlDocument q(Slurp(dir.path() / "q.html"));
    EXPECT_EQ(q.Texts("//section[@id='test-1-periods']/h3")[0], "Periods of 15 min");
    // All 200 s fall between 17:30 and 17:45, so there is one row below the header.
    EXPECT_EQ(q.Rows("//section[@id='test-1-periods']/table").size(), 2u);
    // No temporary file may stay behind beside the finished report.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
}

TEST_F(ReportProgram, OptionErrors)
{
    struct Case {
        std::string args, message;
    } cases[] = {
        {"", "no file given"},
        {Q(tvk) + " --period 0", "--period"},
        {Q(tvk) + " --period 15q", "--period"},
        {Q(tvk) + " --colour", "unknown option --colour"},
        {Q(tvk) + " -o", "needs a value"},
        {Q(tvk) + " -o " + Q(dir.path() / "m.json"), "is an input"},
        {Q(tvk) + " -o " + Q(tvk), "is an input"},
        {Q(tvk) + " --pdf -o -", "--pdf"},
        {"- ", "give -o"},
        {Q(tvk) + " " + Q(tvk), "more than one file"},
    };
    // Every case must exit with 2, name its mistake and point to --help. The sidecar counts as an
    // input although it is not on the command line, and a measurement from standard input has no
    // name to derive the output from.
    for (const Case& c : cases) {
        const ProgramResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << c.args;
    }
    // None of these runs may have written the default output.
    EXPECT_FALSE(fs::exists(dir.path() / "m.html"));
}

TEST_F(ReportProgram, DamageIsToldWithItsOffsetAndWritesNothing)
{
    std::string bytes = Slurp(tvk);
    const fs::path cut = dir.path() / "cut.tvk";
    // Into the middle of the third interval: the first start item and two whole intervals come before.
    const std::size_t start = items::StartOfTestBytes("Job <A> & \"B\"", "Hall 'one'");
    // Keeps 100 bytes of the third interval, so the file ends inside an item.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, start + 2 * items::kIntervalBytes + 100);
    ProgramResult r = Run(Q(cut));
    EXPECT_EQ(r.exitCode, 1);
    // The offset told is where the damaged item starts, not where the bytes run out.
    EXPECT_NE(r.err.find("offset " + std::to_string(start + 2 * items::kIntervalBytes)), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "cut.html"));

    std::ofstream(dir.path() / "text.tvk") << "hello, this is no measurement";
    r = Run(Q(dir.path() / "text.tvk"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("not a measurement file"), std::string::npos) << r.err;

    // The measurement is whole here, but a sidecar that cannot be parsed stops the report all the
    // same, instead of being left out.
    std::ofstream(dir.path() / "m.json", std::ios::trunc) << "{\"checks\": [";
    r = Run(Q(tvk));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("m.json"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "m.html"));

    r = Run(Q(dir.path() / "missing.tvk"));
    EXPECT_EQ(r.exitCode, 1);
}

TEST_F(ReportProgram, TheMetersSettingsAndDosimetersFoundAtItsRoot)
{
    const fs::path root = dir.path() / "root";
    const fs::path program = root / "Program Files" / "TVK-7";
    fs::create_directories(program);
    fs::create_directories(root / "My Documents");
    // Copied without its sidecar. The settings are to be found from where the copy lies under the
    // root.
    fs::copy_file(tvk, root / "My Documents" / "site.tvk");
    PersistedSettings s;
    // A constant set only here, so the report can show it only if it read this file.
    s.m_calibration[0] = 41.75;
    {
        // The block ends the file object's life before the program opens the file.
        CFile file;
        ASSERT_TRUE(file.OpenHost(program / "settings.dat", CFile::modeCreate | CFile::modeWrite));
        CArchive ar(file, CArchive::store);
        settingsfile::Write(ar, s);
        ASSERT_TRUE(ar.Close());
    }
    std::ofstream(program / "dosimeters.txt") << "tvk7 dosimeters 1\nosha-hc\nacgih\n"
                                                 "custom:criterion=90,threshold=none,exchange=4,weighting=fast\n";
    ProgramResult r = Run(Q(root / "My Documents" / "site.tvk"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    HtmlDocument doc(Slurp(root / "My Documents" / "site.html"));
    EXPECT_EQ(Keyed(doc, "settings").at("Calibration constant of the selected input")[0], "41.75 dB");
    // The three from the file take places 2 to 4; the meter's own rule stays first.
    EXPECT_EQ(doc.Rows("//section[@id='test-1-dosimeters']/table").at(0),
              (std::vector<std::string>{"Figure", "1: meter", "2: osha-hc", "3: acgih", "4: custom"}));

    // Given ones win; none given and none found is said so.
    std::ofstream(dir.path() / "mine.txt") << "tvk7 dosimeters 1\niso\niso\niso\n";
    // This measurement lies outside the root, so the settings and dosimeters can come only from
    // the options.
    r = Run(Q(tvk) + " --dosimeters " + Q(dir.path() / "mine.txt") + " --settings " + Q(program / "settings.dat"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    doc = HtmlDocument(Slurp(dir.path() / "m.html"));
    EXPECT_EQ(doc.Rows("//section[@id='test-1-dosimeters']/table").at(0).at(2), "2: iso");
    EXPECT_EQ(Keyed(doc, "settings").at("Selected input")[0], "0");
    // With neither options nor a meter's root around it, the report is still made, and it says
    // that the settings are not known.
    r = Run(Q(tvk));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    doc = HtmlDocument(Slurp(dir.path() / "m.html"));
    const auto notes = doc.Texts("//section[@id='settings']/p");
    ASSERT_EQ(notes.size(), 1u);
    // rfind from position 0 tests for a beginning.
    EXPECT_EQ(notes[0].rfind("Not known: ", 0), 0u) << notes[0];

    struct Case {
        std::string args, message;
    } bad[] = {
        {Q(tvk) + " --settings " + Q(dir.path() / "nothing.dat"), "nothing.dat"},
        {Q(tvk) + " --settings " + Q(tvk), "not a settings file"},
        {Q(tvk) + " --dosimeters " + Q(tvk), "m.tvk"},
    };
    // Files named by an option must be readable and of the right kind; unlike settings that were
    // not found, these are errors.
    for (const Case& c : bad) {
        r = Run(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    }
}

TEST_F(ReportProgram, PdfThroughChromium)
{
    const ProgramResult r = Run(Q(tvk) + " --pdf -o " + Q(dir.path() / "out.html"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The PDF takes the name of the HTML output with its ending changed, and both files are kept.
    // Every PDF file begins with these five characters.
    EXPECT_EQ(Slurp(dir.path() / "out.pdf").substr(0, 5), "%PDF-");
    EXPECT_TRUE(HtmlDocument(Slurp(dir.path() / "out.html")).Parsed());
}

TEST_F(ReportProgram, PdfFailuresAreErrors)
{
    const fs::path bin = dir.path() / "bin";
    fs::create_directories(bin);
    // Without chromium on the PATH; with one that fails; with one that
    // succeeds without writing the PDF.
    ProgramResult r = Run(Q(tvk) + " --pdf", "PATH=" + bin.string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Debian's package chromium"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "m.pdf"));

    const std::pair<const char*, const char*> fakes[] = {{"echo 'it broke' >&2; exit 3", "Chromium failed"},
                                                         {"exit 0", "Chromium wrote no PDF"}};
    for (const auto& [script, message] : fakes) {
        {
            // The stream has to be closed before the script runs: its text may still be buffered,
            // and Linux refuses to execute a file that is open for writing.
            std::ofstream(bin / "chromium") << "#!/bin/sh\n" << script << "\n";
        }
        // A newly created file has no execute permission.
        fs::permissions(bin / "chromium", fs::perms::owner_all);
        // The fake's directory comes first, so it is found before an installed chromium.
        r = Run(Q(tvk) + " --pdf", "PATH=" + bin.string() + ":/usr/bin:/bin");
        EXPECT_EQ(r.exitCode, 1) << script;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir.path() / "m.pdf")) << script;
        // The HTML report is finished before the PDF is tried, and it stays when that fails.
        EXPECT_TRUE(fs::exists(dir.path() / "m.html")) << script;
    }
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
}

}  // namespace
