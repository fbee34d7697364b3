// Excluded spans and periodic tables through tvk7-analyze and tvkdump, run
// as a user would, over a recording of a tone at two known levels.
#include "analysis/IntervalRecord.h"
#include "formats/JsonValue.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "storage/MeasurementItems.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using formats::JsonValue;
using Result = ProgramResult;

// The constant the recordings are analysed with, and the tone's two levels.
constexpr double kCal = 20.0;
// The two levels lie on either side of the 80 dB threshold of the meter's dose rule, so the quiet
// part adds nothing to a dose and the loud part gives all of it.
constexpr double kQuiet = 60.0, kLoud = 90.0;
// Together 30 s, which the tools hold as 300 intervals of 0.1 s. The spans, period counts and
// covered seconds expected below are worked from these lengths, so changing one means working them
// all again.
constexpr double kQuietSeconds = 20.0, kLoudSeconds = 10.0;

// A closing newline adds no empty last line and an empty text gives no lines, so the sizes
// asserted below count the lines as printed.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The peak counts of a 1 kHz tone that reads `level` dB: level =
// 10·lg(A²/2 + 0.00005) + constant.
double Amplitude(double level) { return std::sqrt(2.0 * (std::pow(10.0, (level - kCal) / 10.0) - 0.00005)); }

// The energy mean of pieces of (seconds, level).
double EnergyMean(const std::vector<std::pair<double, double>>& pieces)
{
    // Levels are averaged as energies, not as decibels: 20 s at 60 dB and 10 s at 90 dB give
    // (20·10^6 + 10·10^9) / 30 = 3.34·10^8, which is 85.2 dB, where a plain mean of the levels
    // would say 70.
    double energy = 0, seconds = 0;
    for (auto [s, level] : pieces) {
        energy += s * std::pow(10.0, level / 10.0);
        seconds += s;
    }
    return 10.0 * std::log10(energy / seconds);
}

// Whether two parsed documents are the same, number for number; the first
// difference named in `where`.
bool Same(const JsonValue& a, const JsonValue& b, const std::string& at, std::string& where)
{
    // The types must agree before the switch, since each case reads both values by the type of the
    // first.
    if (a.type() != b.type()) {
        where = at + ": " + JsonValue::TypeName(a.type()) + " against " + JsonValue::TypeName(b.type());
        return false;
    }
    switch (a.type()) {
    case JsonValue::Type::Null:
        return true;
    case JsonValue::Type::Bool:
        where = at;
        return a.AsBool() == b.AsBool();
    // The scalar cases fill in `where` before they compare, so it may hold text after a match too;
    // it means something only when the result is false.
    case JsonValue::Type::Number:
        where = at + ": " + std::to_string(a.AsNumber()) + " against " + std::to_string(b.AsNumber());
        // Exact equality on purpose: both programs are held to the same number, with no tolerance
        // that could hide a second way of computing it.
        return a.AsNumber() == b.AsNumber();
    case JsonValue::Type::String:
        where = at + ": " + a.AsString() + " against " + b.AsString();
        return a.AsString() == b.AsString();
    case JsonValue::Type::Array:
        // Items are compared by position, so periods in another order count as a difference.
        if (a.Items().size() != b.Items().size()) {
            where = at + ": " + std::to_string(a.Items().size()) + " items against " + std::to_string(b.Items().size());
            return false;
        }
        for (std::size_t i = 0; i < a.Items().size(); ++i)
            if (!Same(a.Items()[i], b.Items()[i], at + "[" + std::to_string(i) + "]", where))
                return false;
        return true;
    case JsonValue::Type::Object:
        // Equal counts let one pass over the members of `a` do: a member that only `b` has would
        // either change the count or leave one of `a` without a partner. The order of the members
        // does not matter.
        if (a.Members().size() != b.Members().size()) {
            where = at + ": members differ";
            return false;
        }
        for (const auto& [key, value] : a.Members()) {
            const JsonValue* other = b.Find(key);
            if (!other) {
                where = at + "." + key + " is missing";
                return false;
            }
            if (!Same(value, *other, at + "." + key, where))
                return false;
        }
        return true;
    }
    // Reached only by a type outside the cases above; such values count as different.
    return false;
}

// The fixture gives each test its own directory with a fresh recording and measurement file, so a
// sidecar or table written by one test cannot reach another. The programs run as separate
// processes in that directory, and the tests see just their exit code, their output and the files
// they leave.
class SurveyTools : public ::testing::Test {
protected:
    Result Analyze(const std::string& args) { return RunProgram(TVK7_ANALYZE, args, dir.path()); }
    Result Dump(const std::string& args) { return RunProgram(TVKDUMP, args, dir.path()); }
    std::string Path(const std::string& name) const { return (dir.path() / name).string(); }

    // 20 s of the tone at 60 dB, then 10 s at 90 dB, in 16-bit counts.
    std::string TwoLevels(const std::string& name)
    {
        // Whole 16-bit counts held as doubles. With the constant of 20 dB the peaks are about 141
        // counts at 60 dB and 4472 at 90 dB, well inside the range of 32767.
        std::vector<double> counts;
        // Each part starts its sine at phase zero. The quiet part holds exactly 20000 cycles, so
        // the two join at a zero crossing and the step in level brings no jump in the waveform.
        for (auto [seconds, level] : {std::pair{kQuietSeconds, kQuiet}, std::pair{kLoudSeconds, kLoud}}) {
            const double amplitude = Amplitude(level);
            for (int i = 0; i < static_cast<int>(seconds * 44100); ++i)
                counts.push_back(std::round(amplitude * std::sin(2 * M_PI * 1000.0 * i / 44100)));
        }
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        const std::string path = Path(name);
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
        // By default libsndfile takes doubles as -1 to 1 and scales them to full scale. Turning
        // that off stores the counts as they are, and it has to happen before the write.
        sf_command(f, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
        // The length is in frames, which equals the number of samples here because there is one
        // channel.
        sf_writef_double(f, counts.data(), static_cast<sf_count_t>(counts.size()));
        // Closing completes the header and flushes the data; the programs open the file by its
        // path, so this must come before the path is returned for use.
        sf_close(f);
        return path;
    }

    // The recording and the measurement file tvk7-analyze made of it.
    void SetUp() override
    {
        // The order matters: the recording must be there before tvk7-analyze can make the
        // measurement file from it.
        wav = TwoLevels("two.wav");
        tvk = Path("two.tvk");
        // The 20 here has to equal kCal, from which the amplitudes were worked out; otherwise
        // every expected level shifts by the difference.
        Result made = Analyze(wav + " --cal 20 --tvk " + tvk);
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on both
        // files being there.
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }

    // A text that does not parse is recorded as a failure and gives an empty value, as a function
    // that returns a value cannot use the ASSERT macros.
    static JsonValue Json(const std::string& text)
    {
        std::string error;
        auto v = JsonValue::ParseObject(text, error);
        EXPECT_TRUE(v) << error << "\n" << text;
        return v ? *v : JsonValue{};
    }

    // Gives a reference into `v`, so the document must outlive it; that is why the tests keep each
    // parsed output in a named variable first. A missing key is recorded as a failure and answered
    // with a static empty value, which leaves no dangling reference.
    static const JsonValue& Member(const JsonValue& v, const std::string& key)
    {
        static const JsonValue none;
        const JsonValue* m = v.Find(key);
        EXPECT_TRUE(m) << key;
        return m ? *m : none;
    }

    // The one test of the measurement file in tvkdump's JSON.
    static const JsonValue& OnlyTest(const JsonValue& dump)
    {
        // As in Member, the result points into `dump`, or to a static empty value when there is no
        // test to give.
        static const JsonValue none;
        const JsonValue& tests = Member(dump, "tests");
        EXPECT_EQ(tests.Items().size(), 1u);
        return tests.Items().empty() ? none : tests.Items()[0];
    }

    std::string wav, tvk;
    TempDir dir;
};

// The recording and the measurement file made of it give the same figures,
// exactly, with the spans left out and in every period; each dosimeter of
// tvk7-analyze is there in tvkdump's, which adds the three of the file.
TEST_F(SurveyTools, BothToolsGiveTheSameFiguresAndPeriods)
{
    // The number of periods is the 30 s divided by the length, rounded up: 7 s gives 5, the last
    // from 28 to 30 s, and both 1m and 90s give one short period. The cases also cover a span past
    // the end (25-40), the form with an equals sign and a length without a unit.
    const struct {
        std::string options;
        std::size_t periods;
    } cases[] = {
        {"--exclude 10-20 --period 1m", 1},
        {"--exclude 0-1 --exclude 20-30 --period 7s", 5},
        {"--exclude 5.25-12.75 --exclude=25-40 --period 10 --dosimeter niosh --dosimeter osha-pel", 3},
        {"--period 90s", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string again = Path("again.tvk");
        // One run writes both the JSON and the measurement file that tvkdump reads next, so both
        // sides come from the same analysis with the same options.
        Result a = Analyze(wav + " --cal 20 --json --tvk " + again + " " + c.options);
        ASSERT_EQ(a.exitCode, 0) << a.err;
        Result d = Dump(again + " --json " + c.options);
        ASSERT_EQ(d.exitCode, 0) << d.err;
        const JsonValue analyzed = Json(a.out), dumped = Json(d.out);
        const JsonValue& test = OnlyTest(dumped);
        std::string where;
        EXPECT_TRUE(Same(Member(analyzed, "periods"), Member(test, "periods"), "periods", where)) << where;
        // Two empty lists would pass as the same above, so the number of periods is checked as
        // well.
        EXPECT_EQ(Member(analyzed, "periods").Items().size(), c.periods);
        // The figures with and without the spans appear only when something is excluded; the last
        // case has a period alone and must show none in either program.
        const bool spans = c.options.find("--exclude") != std::string::npos;
        ASSERT_EQ(analyzed.Find("figures") != nullptr, spans) << a.out;
        ASSERT_EQ(test.Find("figures") != nullptr, spans) << d.out;
        if (!spans)
            continue;
        const JsonValue &fromRecording = Member(analyzed, "figures"), &fromFile = Member(test, "figures");
        for (const char* key : {"all", "kept", "excluded"})
            EXPECT_TRUE(Same(Member(fromRecording, key), Member(fromFile, key), key, where)) << where;
        const auto& own = Member(fromRecording, "dosimeters").Items();
        const auto& file = Member(fromFile, "dosimeters").Items();
        // Without this an empty list would let the loop below pass without comparing anything.
        ASSERT_FALSE(own.empty());
        for (const JsonValue& dosimeter : own) {
            const std::string name = Member(dosimeter, "name").AsString();
            // Matched by name and not by position, since the list of the file holds further
            // dosimeters.
            auto same = std::find_if(file.begin(), file.end(),
                                     [&](const JsonValue& f) { return Member(f, "name").AsString() == name; });
            ASSERT_NE(same, file.end()) << name;
            EXPECT_TRUE(Same(dosimeter, *same, name, where)) << where;
        }
        // The summary's own figures stay those of the whole recording.
        EXPECT_NEAR(Member(analyzed, "LAeq").AsNumber(), EnergyMean({{kQuietSeconds, kQuiet}, {kLoudSeconds, kLoud}}),
                    0.05);
    }
}

// An excluded span changes LAeq as worked by hand, and the dose with it:
// the meter's rule (85 dB, threshold 80, 5 dB) counts only the loud part,
// 2^((90 - 85) / 5) = 2 criterion-seconds a second of it, over 8 hours.
TEST_F(SurveyTools, AnExcludedSpanChangesTheFiguresAsWorkedByHand)
{
    // In percent: 100 · 2 · 10 / 28800 = 0.0694.
    const double loudDose = 100.0 * 2.0 * kLoudSeconds / (8 * 3600);
    // Worked from what is left: 10-20 keeps 10 s of each level, so 87.0 dB and the full dose; 0-5
    // with 25-30 keeps 15 s quiet and 5 s loud, so 84.0 dB and half the dose; 30-40 lies behind
    // the end and removes nothing.
    const struct {
        std::string spans;
        double keptSeconds;
        double LAeq;
        double dose;
    } cases[] = {
        {"--exclude 20-30", 20.0, kQuiet, 0.0},
        {"--exclude 10-20", 20.0, EnergyMean({{10, kQuiet}, {kLoudSeconds, kLoud}}), loudDose},
        {"--exclude 0-5 --exclude 25-30", 20.0, EnergyMean({{15, kQuiet}, {5, kLoud}}), loudDose / 2},
        {"--exclude 30-40", 30.0, EnergyMean({{kQuietSeconds, kQuiet}, {kLoudSeconds, kLoud}}), loudDose},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spans);
        Result d = Dump(tvk + " --json " + c.spans);
        ASSERT_EQ(d.exitCode, 0) << d.err;
        const JsonValue dumped = Json(d.out);
        const JsonValue& figures = Member(OnlyTest(dumped), "figures");
        const JsonValue& kept = Member(figures, "kept");
        EXPECT_DOUBLE_EQ(Member(kept, "covered_s").AsNumber(), c.keptSeconds);
        EXPECT_NEAR(Member(kept, "LAeq").AsNumber(), c.LAeq, 0.02);
        // The figures under "all" ignore the spans, so they are the same in each case.
        EXPECT_NEAR(Member(Member(figures, "all"), "LAeq").AsNumber(),
                    EnergyMean({{kQuietSeconds, kQuiet}, {kLoudSeconds, kLoud}}), 0.02);
        const JsonValue& meter = Member(figures, "dosimeters").Items().at(0);
        EXPECT_EQ(Member(meter, "name").AsString(), "meter");
        // The tolerance is a thousandth of the loud part's dose and not of the expected one, which
        // is zero in the first case.
        EXPECT_NEAR(Member(Member(meter, "kept"), "dose").AsNumber(), c.dose, 1e-3 * loudDose);
        EXPECT_NEAR(Member(Member(meter, "all"), "dose").AsNumber(), loudDose, 1e-3 * loudDose);
    }

    // The quiet part alone, its start-up left out: every level is the tone's.
    Result quiet = Dump(tvk + " --json --exclude 0-1 --exclude 20-30");
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    const JsonValue quietDump = Json(quiet.out);
    const JsonValue& kept = Member(Member(OnlyTest(quietDump), "figures"), "kept");
    // With a steady tone the mean, the extremes and the percentiles all fall on one level. The
    // first second is cut because the rising F level would otherwise pull LAFmin down.
    for (const char* level : {"LAeq", "LAFmax", "LAFmin", "L10", "L50", "L90"})
        EXPECT_NEAR(Member(kept, level).AsNumber(), kQuiet, 0.06) << level;
    // The peak of a sine is √2 times its RMS value, 3.01 dB more, and C weighting leaves 1 kHz
    // practically unchanged.
    EXPECT_NEAR(Member(kept, "LCpeak").AsNumber(), kQuiet + 3.01, 0.1);

    // The summary says which spans were cut and how much was kept.
    Result text = Analyze(wav + " --cal 20 --exclude 20-30 --exclude 0-0.5");
    ASSERT_EQ(text.exitCode, 0) << text.err;
    // The spans were given as 20-30 and then 0-0.5; they are listed by their start.
    EXPECT_NE(text.out.find("  Excluded       0-0.5 s (command line)\n                 20-30 s (command line)\n"),
              std::string::npos)
        << text.out;
    // 300 intervals less 100 for 20-30 and 5 for 0-0.5 leave 195.
    EXPECT_NE(text.out.find("  Kept           19.5 of 30.0 s (195 of 300 intervals)\n"), std::string::npos) << text.out;
    // The first column is the whole recording, the second what was kept.
    EXPECT_NE(text.out.find("  LAeq                     85.2         60.0 dB\n"), std::string::npos) << text.out;
    Result listed = Dump(tvk + " --exclude 20-30 --exclude 0-0.5");
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("  300 intervals (30.0 s)\n  Excluded       0-0.5 s (command line)\n"), std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("  LAeq                     85.2         60.0 dB\n"), std::string::npos) << listed.out;
}

// The spans and the test's start kept beside a measurement file count as
// those of the command line do; the periods then fall on the clock.
TEST_F(SurveyTools, TheSidecarsSpansAndClockAreApplied)
{
    // 2027-01-03 17:29:55 at UTC+1.
    std::ofstream(Path("two.json"))
        << "{\"tests\":[{\"test\":1,\"startUnixMs\":1798993795000,\"utcOffset_s\":3600,"
           "\"start\":\"2027-01-03T17:29:55+01:00\"}],"
           "\"excluded\":[{\"test\":1,\"from_s\":20,\"to_s\":30,\"reason\":\"dog barking\"},"
           "{\"test\":2,\"from_s\":0,\"to_s\":20,\"reason\":\"another test\"}]}";
    // The stream above is a temporary, closed at the end of its statement, so the sidecar is
    // complete on disk before tvkdump starts.
    Result d = Dump(tvk + " --json --period 1m --exclude 0-1");
    ASSERT_EQ(d.exitCode, 0) << d.err;
    const JsonValue dumped = Json(d.out);
    const JsonValue& test = OnlyTest(dumped);
    const JsonValue& figures = Member(test, "figures");
    const auto& spans = Member(figures, "excluded").Items();
    // One span from the command line and one from the sidecar; the sidecar's span for test 2 must
    // not touch test 1, where it would take away the whole quiet part.
    ASSERT_EQ(spans.size(), 2u) << d.out;
    EXPECT_EQ(Member(spans[0], "reason").AsString(), "command line");
    EXPECT_EQ(Member(spans[1], "reason").AsString(), "dog barking");
    EXPECT_EQ(Member(spans[1], "from_s").AsNumber(), 20);
    EXPECT_NEAR(Member(Member(figures, "kept"), "LAeq").AsNumber(), kQuiet, 0.02);
    // 17:29:55 to 17:30:00, then the next minute to the test's end.
    const auto& periods = Member(test, "periods").Items();
    // Cut at full minutes of the clock, not from the start of the test: without a start time 1m
    // would give a single period here.
    ASSERT_EQ(periods.size(), 2u) << d.out;
    EXPECT_EQ(Member(periods[0], "start_s").AsNumber(), 0);
    EXPECT_EQ(Member(periods[0], "end_s").AsNumber(), 5);
    // 5 s less the excluded first second.
    EXPECT_EQ(Member(periods[0], "covered_s").AsNumber(), 4);
    EXPECT_EQ(Member(periods[1], "start_s").AsNumber(), 5);
    EXPECT_EQ(Member(periods[1], "end_s").AsNumber(), 30);
    // 25 s less the 10 s of the sidecar's span.
    EXPECT_EQ(Member(periods[1], "covered_s").AsNumber(), 15);

    // Without a span of the command line the sidecar's alone are applied.
    Result listed = Dump(tvk + " --period 1m");
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("  Excluded       20-30 s (dog barking)\n"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("  17:29:55-17:30:00"), std::string::npos) << listed.out;
    // The last period ends with the test, 30 s after 17:29:55, and not at the full minute.
    EXPECT_NE(listed.out.find("  17:30:00-17:30:25"), std::string::npos) << listed.out;

    // The periods' CSV: a header, then a row a period, the test first.
    Result csv = Dump(tvk + " --csv --period 1m");
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    const std::vector<std::string> lines = Lines(csv.out);
    ASSERT_EQ(lines.size(), 3u) << csv.out;
    EXPECT_EQ(lines[0], "test,start_s,end_s,covered_s,LAeq,LAFmax,LAFmin,L10,L50,L90");
    // All 5 s are covered now, as this run has no span of 0-1.
    EXPECT_EQ(lines[1].rfind("1,0,5,5,", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("1,5,30,15,", 0), 0u) << lines[2];
}

// Intervals before any test item (kept after a Save As) are test 0, with
// its own figures and its own rows of the periods' table.
TEST_F(SurveyTools, IntervalsBeforeAnyTestAreTestZero)
{
    const std::string path = Path("loose.tvk");
    {
        // The inner scope ends the archive and the file before tvkdump opens the path.
        CFile file;
        ASSERT_TRUE(file.OpenHost(path, CFile::modeCreate | CFile::modeWrite));
        CArchive ar(file, CArchive::store);
        IntervalRecord r{};
        // Six intervals of 0.1 s: three at 50 dB, then the start of test 2, then three at 70 dB.
        // The first three therefore belong to no test.
        for (int i = 0; i < 6; ++i) {
            r.levelA.eqs = r.levelA.F = i < 3 ? 50.0f : 70.0f;
            items::WriteInterval(ar, r);
            if (i == 2)
                items::WriteStartOfTest(ar, "Job", "Area", 2);
        }
        items::WriteEnd(ar);
        ASSERT_TRUE(ar.Close());
    }
    // A command-line span counts from the start of each test and applies to both. Each test lasts
    // 0.3 s, so its second period is only 0.1 s long and wholly excluded: it keeps its row, with 0
    // covered and the levels left empty.
    Result csv = Dump(path + " --csv --period 0.2s --exclude 0.2-0.3");
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(csv.out,
              "test,start_s,end_s,covered_s,LAeq,LAFmax,LAFmin,L10,L50,L90\n"
              "0,0,0.2,0.2,50,50,50,50,50,50\n"
              "0,0.2,0.3,0,,,,,,\n"
              "2,0,0.2,0.2,70,70,70,70,70,70\n"
              "2,0.2,0.3,0,,,,,,\n");
    Result json = Dump(path + " --json --exclude 0-0.1");
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const JsonValue dumped = Json(json.out);
    const auto& tests = Member(dumped, "tests").Items();
    ASSERT_EQ(tests.size(), 2u);
    for (std::size_t t = 0; t < 2; ++t) {
        const JsonValue& kept = Member(Member(tests[t], "figures"), "kept");
        // Three intervals in each test less the one that 0-0.1 cuts.
        EXPECT_EQ(Member(kept, "intervals").AsNumber(), 2);
        EXPECT_NEAR(Member(kept, "LAeq").AsNumber(), t == 0 ? 50 : 70, 1e-4);
    }
}

// A plan's measurement file is a sample of its kept intervals alone: the
// spans kept beside it are left out as tvkdump leaves them out.
TEST_F(SurveyTools, APlansMeasurementFileLeavesOutItsKeptSpans)
{
    // The same file serves as all three measurements, so one sidecar acts on each of them and
    // looking at the first is enough.
    std::ofstream(Path("plan.json")) << R"({"strategy": "task", "tasks": [
        {"name": "quiet", "hours": 8, "measurements": ["two.tvk", "two.tvk", "two.tvk"]}]})";
    // The case without a sidecar must come first, because the file written for the second stays in
    // the directory. Leaving out the loud part lowers the level from 85.2 to 60 dB and shortens
    // the sample from 30 to 20 s.
    const struct {
        std::string sidecar;
        double LAeq, hours;
    } cases[] = {
        {"", EnergyMean({{kQuietSeconds, kQuiet}, {kLoudSeconds, kLoud}}), 30.0 / 3600},
        {R"({"excluded":[{"test":1,"from_s":20,"to_s":30,"reason":"the loud part"}]})", kQuiet, 20.0 / 3600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sidecar);
        if (!c.sidecar.empty())
            std::ofstream(Path("two.json")) << c.sidecar;
        Result r = Analyze("--iso9612 " + Path("plan.json") + " --json");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const JsonValue result = Json(r.out);
        const JsonValue& measured = Member(Member(result, "tasks").Items().at(0), "measurements").Items().at(0);
        EXPECT_NEAR(Member(measured, "LAeq").AsNumber(), c.LAeq, 0.02);
        EXPECT_NEAR(Member(measured, "hours").AsNumber(), c.hours, 1e-9);
    }
    // Replaces the sidecar with one that covers the whole test. A sample with nothing left is
    // refused, not counted as silence.
    std::ofstream(Path("two.json")) << R"({"excluded":[{"test":1,"from_s":0,"to_s":30,"reason":"all of it"}]})";
    Result none = Analyze("--iso9612 " + Path("plan.json"));
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("two.tvk: a measurement file without intervals outside its excluded spans"),
              std::string::npos)
        << none.err;
    // JSON that breaks off after the colon. A sidecar that cannot be read stops the plan, rather
    // than being taken as one without spans, and the message names the sidecar and not the
    // measurement file.
    std::ofstream(Path("two.json")) << "{\"excluded\":";
    Result damaged = Analyze("--iso9612 " + Path("plan.json"));
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_NE(damaged.err.find("two.json: "), std::string::npos) << damaged.err;
}

// tvk7-analyze writes the periods' table beside its target and renames it
// into place; in a batch each recording gets its own.
TEST_F(SurveyTools, ThePeriodsTableIsWrittenAsAFile)
{
    const std::string table = Path("periods.csv");
    // An older table is there already, so the run has to replace it and not just create one.
    std::ofstream(table) << "an older table\n";
    Result a = Analyze(wav + " --cal 20 --exclude 20-30 --period 10s --period-csv " + table);
    ASSERT_EQ(a.exitCode, 0) << a.err;
    std::vector<std::string> lines = Lines(Slurp(table));
    // A comment line, the header and three periods of 10 s. Unlike the table of tvkdump, the rows
    // have no test column.
    ASSERT_EQ(lines.size(), 5u) << Slurp(table);
    EXPECT_EQ(lines[0].rfind("# tvk7-analyze", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "start_s,end_s,covered_s,LAeq,LAFmax,LAFmin,L10,L50,L90");
    EXPECT_EQ(lines[2].rfind("0,10,10,", 0), 0u) << lines[2];
    // The excluded period keeps its row; the six levels after the 0 are empty.
    EXPECT_EQ(lines[4], "20,30,0,,,,,,") << lines[4];
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();

    // A table that cannot be written leaves the old one as it was.
    Result bad = Analyze(wav + " --cal 20 --period 10s --period-csv " + Path("none/periods.csv"));
    // A failure while working gives exit 1 and a single line, while a command-line error gives
    // exit 2 and adds the hint about --help.
    EXPECT_EQ(bad.exitCode, 1) << bad.err;
    EXPECT_EQ(Lines(bad.err).size(), 1u) << bad.err;

    fs::create_directory(Path("in"));
    fs::create_directory(Path("out"));
    fs::copy_file(wav, Path("in/a.wav"));
    fs::copy_file(wav, Path("in/b.wav"));
    // With a directory as input, --period-csv names a directory too, and each table takes the name
    // of its recording: a.wav gives a.periods.csv.
    Result batch = Analyze(Path("in") + " --cal 20 --jobs 2 --period 15s --exclude 0-15 --period-csv " + Path("out"));
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    for (const char* name : {"a", "b"}) {
        lines = Lines(Slurp(Path(std::string("out/") + name + ".periods.csv")));
        ASSERT_EQ(lines.size(), 4u) << name;
        // The span covers exactly the first of the two periods, so that row has no levels and the
        // second is complete.
        EXPECT_EQ(lines[2].rfind("0,15,0,,", 0), 0u) << lines[2];
        EXPECT_EQ(lines[3].rfind("15,30,15,", 0), 0u) << lines[3];
    }
    EXPECT_NE(batch.out.find("  Excluded       0-15 s (command line)"), std::string::npos) << batch.out;
}

// A bad span or length is one line and exit 2, from either program.
TEST_F(SurveyTools, BadSpansAndLengthsAreCommandLineErrors)
{
    const struct {
        std::string args;
        std::string line;
    } cases[] = {
        {"--exclude 20-10", "--exclude: the span \"20-10\" ends before it starts"},
        {"--exclude x", "--exclude: \"x\" is not a span FROM-TO in seconds"},
        {"--exclude 5", "--exclude: \"5\" is not a span FROM-TO in seconds"},
        {"--period 0", "--period: the length \"0\" is not a whole number of 0.1 s intervals"},
        {"--period 15x", "--period: \"15x\" is not a length such as 15m, 1h, 90s or 900"},
        {"--period", "--period needs a value"},
    };
    for (const auto& c : cases) {
        for (const auto& [program, input] :
             {std::pair{std::string(TVK7_ANALYZE), wav}, std::pair{std::string(TVKDUMP), tvk}}) {
            const std::string name = fs::path(program).filename().string();
            SCOPED_TRACE(name + " " + c.args);
            // The input goes before the arguments, so that in the last case --period really stands
            // at the end with no value to take.
            Result r = RunProgram(program, input + " " + c.args, dir.path());
            EXPECT_EQ(r.exitCode, 2);
            // The refusal comes before any result is printed.
            EXPECT_EQ(r.out, "");
            const std::vector<std::string> lines = Lines(r.err);
            ASSERT_EQ(lines.size(), 2u) << r.err;
            EXPECT_EQ(lines[0], name + ": " + c.line);
            EXPECT_EQ(lines[1], "Try '" + name + " --help' for more information.");
        }
    }
    // Options that are valid alone but not together, or not with that program. This test does not
    // write plan.json, so the refusal expected for it has to come from the options and not from
    // opening the plan. The recording named as its own --period-csv would be overwritten if it
    // were let through.
    const struct {
        std::string program, args, line;
    } others[] = {
        {TVK7_ANALYZE, wav + " --period-csv p.csv", "--period-csv writes the table of a --period: give its length"},
        {TVK7_ANALYZE, "--iso9612 plan.json --exclude 1-2",
         "--exclude and --period work on one recording; the measurement files of an --iso9612 plan leave out the spans "
         "kept beside them"},
        {TVK7_ANALYZE, "--check-against " + wav + " --period 1m",
         "--check-against reads a calibrator's steady part: no --exclude or --period"},
        {TVK7_ANALYZE, wav + " --period 1m --period-csv " + wav,
         "--period-csv " + wav + " is the input recording; an output never replaces an input"},
        {TVKDUMP, tvk + " --csv --exclude 1-2",
         "--csv keeps every interval; --exclude goes with --csv only for the table of a --period"},
        {TVKDUMP, "--exposure " + tvk + " --period 1m",
         "--exposure gives whole tests; --exclude and --period go with the listing, --json or --csv"},
    };
    for (const auto& c : others) {
        const std::string name = fs::path(c.program).filename().string();
        SCOPED_TRACE(name + " " + c.args);
        Result r = RunProgram(c.program, c.args, dir.path());
        EXPECT_EQ(r.exitCode, 2);
        const std::vector<std::string> lines = Lines(r.err);
        ASSERT_FALSE(lines.empty());
        // Only the message itself is compared here; what follows it is left open.
        EXPECT_EQ(lines[0], name + ": " + c.line);
    }
}

}  // namespace
