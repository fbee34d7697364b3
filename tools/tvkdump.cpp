// tvkdump: reads measurement files and settings files, checks their
// structure and prints or converts them.
#include "formats/JsonWriter.h"
#include "formats/MeasurementExposure.h"
#include "formats/MeasurementFormats.h"
#include "formats/MeasurementSidecarData.h"
#include "formats/MeasurementSidecarJson.h"
#include "formats/MeasurementStream.h"
#include "formats/SurveyFigures.h"
#include "formats/SurveyFormats.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "storage/DosimeterSettingsFile.h"
#include "storage/MeasurementItemReader.h"
#include "storage/MeasurementItems.h"
#include "storage/MeasurementReader.h"
#include "storage/SettingsFile.h"
#include "tools/cli/ArgumentList.h"
#include "tools/cli/Diagnostics.h"
#include "tools/cli/ExitCodes.h"
#include "tools/cli/SpooledInput.h"
#include "tools/cli/StoredFileKind.h"
#include "tools/cli/TemporaryFiles.h"
#include "tools/survey/SurveyOptions.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

const cli::Diagnostics g_say("tvkdump");
// Where a settings file's calibration constants start, in every version.
constexpr int kFirstConstantOffset = 60;

const char* const kUsageText = "usage: tvkdump FILE [--csv | --json]\n"
                               "       tvkdump FILE [--csv | --json] [--exclude FROM-TO]... [--period LEN]\n"
                               "               [--dosimeter SPEC]... [--dosimeters FILE]\n"
                               "       tvkdump --exposure FILE.tvk [--dosimeter SPEC]... [--dosimeters FILE] [--json]\n"
                               "\n"
                               "Reads a measurement file (*.tvk) or a settings file (settings.dat), checks its\n"
                               "structure and lists it. FILE - is standard input; a pipe or FIFO is read to\n"
                               "its end (1 GiB at most: give a longer file by its name).\n"
                               "  --csv       one row per interval: test, then the columns of tvk7-analyze\n"
                               "              --csv (under and over stay empty: the file does not store them)\n"
                               "  --json      the whole file as one JSON object (NaN and infinities as null)\n"
                               "  --exposure  each test through dosimeters, recomputed from its intervals:\n"
                               "              those of --dosimeter (up to four, as tvk7-analyze takes them),\n"
                               "              or else the meter's rule (85 dB, threshold 80, 5 dB, Leq)\n"
                               "              and the three of --dosimeters FILE (a meter's dosimeters.txt;\n"
                               "              without one OSHA PEL, NIOSH and ISO)\n"
                               "  --exclude FROM-TO  leaves seconds FROM to TO of each test out of its\n"
                               "              figures (repeatable; an interval is out when its middle is in\n"
                               "              the span). With these, or with spans kept beside the file,\n"
                               "              each test is followed by its figures with and without them\n"
                               "              (LAeq, LAFmax, LAFmin, LCpeak, L10, L50, L90 and every\n"
                               "              dosimeter's dose, the dosimeters chosen as for --exposure),\n"
                               "              in the JSON as the test's \"figures\"\n"
                               "  --period LEN  each test's periodic table: 15m, 1h, 90s or seconds;\n"
                               "              periods aligned to the clock when the test's start is kept\n"
                               "              beside the file, else to the start; in the JSON as the test's\n"
                               "              \"periods\", with --csv the periods' table (test column first)\n"
                               "              in place of the intervals'\n"
                               "The calibrator checks kept beside a measurement file (its name with .json)\n"
                               "are listed after it, and in its JSON as calibratorChecks; the excluded spans\n"
                               "kept there count with those of --exclude.\n"
                               "  --help, --version\n"
                               "\n"
                               "Damage is reported on standard error with its byte offset; what came before\n"
                               "it is still printed. A measurement file without its end item (a data file\n"
                               "still being written, or one cut between items) is listed with a warning.\n"
                               "\n"
                               "Exit status: 0 a sound file; 1 a file that cannot be read, is no measurement\n"
                               "or settings file, or is damaged; 2 a command-line error.\n";

// Whether what has arrived of a stream already decides the outcome: it is
// of no known kind, or it holds damage that more bytes cannot mend (not a
// truncation at its end).
bool Settled(const std::filesystem::path& soFar, std::uint64_t length)
{
    // A settings file is never settled early and is read to its end. A measurement needs the scan
    // below, which starts again from the first byte at each call.
    switch (cli::KindOfStoredFile(soFar)) {
    case cli::StoredFileKind::unknown:
        return true;
    case cli::StoredFileKind::measurement:
        break;
    default:
        return false;
    }
    CFile file;
    // If what has arrived cannot be opened, nothing is decided and reading goes on.
    if (!file.OpenHost(soFar, CFile::modeRead))
        return false;
    CArchive ar(file, CArchive::load);
    MeasurementScan scan = ScanMeasurementFile(ar);
    // An item cut off by the end of what has arrived also looks like an error, but one close to
    // that end. So the error counts only if the archive itself has not failed and more than
    // kIntervalBytes bytes lie beyond its offset: an error at 5000 waits until the length is above
    // 5000 + kIntervalBytes.
    return !scan.error.empty() && !ar.Failed() && scan.errorOffset + items::kIntervalBytes < length;
}

// The sidecar beside a measurement file given by its name; none for a
// stream, or when it cannot be read (said, and the file still listed).
std::optional<formats::MeasurementSidecarData> SidecarBeside(const std::string& path)
{
    // Three outcomes: empty data when there is nothing to look beside, as for standard input or a
    // FIFO given by name; the data read; or no value after a warning, which the callers treat like
    // a file without a sidecar.
    std::error_code ec;
    if (path == "-" || !std::filesystem::is_regular_file(path, ec))
        return formats::MeasurementSidecarData{};
    std::string error;
    std::optional<formats::MeasurementSidecarData> data = formats::ReadSidecarBeside(path, error);
    if (!data)
        g_say.Warn(error + "; its calibrator checks and excluded spans are left out");
    return data;
}

// The figures of the test being read, and what each test's are made with.
class TestFiguresRun {
public:
    // The sidecar is kept by reference, so it has to outlive this object; main declares it first.
    // Spans, rules and period are kept as values and used again for each test.
    TestFiguresRun(std::vector<ExcludedSpan> given, std::vector<DosimeterRule> dosimeters, std::optional<double> period,
                   const std::optional<formats::MeasurementSidecarData>& sidecar)
        : m_given(std::move(given)), m_dosimeters(std::move(dosimeters)), m_period(period), m_sidecar(sidecar)
    {
    }
    // Whether tests are followed by their figures with and without their spans.
    bool ShowsFigures() const { return !m_given.empty() || (m_sidecar && !m_sidecar->excluded.empty()); }
    bool ShowsPeriods() const { return m_period.has_value(); }
    bool Any() const { return ShowsFigures() || ShowsPeriods(); }

    // Starts the figures of a test and discards those of the one before, so the earlier test's
    // text must have been taken by then. Spans from the command line apply to each test, those of
    // the sidecar only to the test they were kept for.
    void Begin(std::int32_t test)
    {
        std::vector<ExcludedSpan> spans = m_given;
        std::optional<SurveyFigures::Periods> periods;
        if (m_sidecar) {
            const ExcludedSpans kept = m_sidecar->SpansOf(test);
            spans.insert(spans.end(), kept.Spans().begin(), kept.Spans().end());
        }
        // With a known clock the periods get the test's start as seconds of the local day, 36420
        // for 10:07:00, and can be aligned to the clock. Without one they count from the test's
        // start.
        if (m_period) {
            const std::optional<formats::TestClock> clock = m_sidecar ? m_sidecar->ClockOf(test) : std::nullopt;
            periods =
                SurveyFigures::Periods{*m_period, clock ? std::optional(clock->LocalSecondsOfDay()) : std::nullopt};
        }
        m_test = test;
        m_current.emplace(ExcludedSpans(std::move(spans)), m_dosimeters, periods);
    }
    void Add(const IntervalRecord& r)
    {
        // A file may have intervals before its first start item; they are gathered as test 0.
        if (!m_current)
            Begin(0);
        m_current->Add(r);
    }
    // The test's end: its figures closed.
    SurveyFigures& End()
    {
        // Needs a test to have been begun, by Begin or by a first Add; with none there is no
        // object to finish. InTest tells.
        m_current->Finish();
        return *m_current;
    }
    std::int32_t Test() const { return m_test; }
    bool InTest() const { return m_current.has_value(); }

    std::string ListingText()
    {
        SurveyFigures& f = End();
        return (ShowsFigures() ? f.FiguresText() : "") + f.PeriodsText();
    }
    // Members of the test's JSON object, each after a comma.
    std::string JsonMembers()
    {
        SurveyFigures& f = End();
        formats::JsonWriter j;
        j.BeginObject();
        // ShowsFigures looks at the whole run and not at this test, so a test without spans of its
        // own gets its figures too once another test has some.
        if (ShowsFigures()) {
            j.Key("figures");
            f.WriteFigures(j);
        }
        if (ShowsPeriods()) {
            j.Key("periods");
            formats::WritePeriods(j, f.PeriodTable());
        }
        // The members are written as a complete object and its outer braces cut off, so that the
        // writer takes care of commas and quoting: {"figures":X} becomes ,"figures":X. An object
        // without members is the two characters {} and gives no text, not even a comma.
        std::string members = j.EndObject().Take();
        return members.size() > 2 ? "," + members.substr(1, members.size() - 2) : "";
    }
    // The periods' CSV rows, the test column first.
    std::string CsvRows()
    {
        SurveyFigures& f = End();
        if (m_test != 0)
            return formats::PeriodsCsvRows(f.PeriodTable(), m_test);
        // Intervals before any test item are test 0, which has its column too.
        std::string rows = formats::PeriodsCsvRows(f.PeriodTable(), 0), out;
        // Puts "0," before each row: "a\nb\n" becomes "0,a\n0,b\n". A last row without a line end
        // is taken up to the end of the text.
        for (std::size_t at = 0; at < rows.size();) {
            std::size_t end = rows.find('\n', at);
            end = end == std::string::npos ? rows.size() : end + 1;
            out += "0," + rows.substr(at, end - at);
            at = end;
        }
        return out;
    }

private:
    std::vector<ExcludedSpan> m_given;
    std::vector<DosimeterRule> m_dosimeters;
    std::optional<double> m_period;
    const std::optional<formats::MeasurementSidecarData>& m_sidecar;
    // Empty until the first test or interval; afterwards it holds the latest test, also once that
    // is finished.
    std::optional<SurveyFigures> m_current;
    std::int32_t m_test = 0;
};

// Does not check the write: a failure stays marked on stdout, and Finish finds it.
void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The last step of a successful run. Output is buffered, so a full disk may show only at the
// flush; ferror catches a write that failed earlier. Without this a cut listing would end with
// exit status 0.
int Finish()
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return g_say.Fail("standard output: write failed");
    return cli::kSuccess;
}

}  // namespace

// Options and their combinations are checked before the file is opened; what depends on its kind
// is checked after. Then one of three ways is taken: a settings file is read and printed at once,
// --exposure reads the whole measurement into memory, and the ordinary listing goes item by item
// through a stream that prints and a TestFiguresRun that computes. On each way, what could be read
// is printed before damage is reported with exit status 1.
int main(int argc, char** argv)
{
    std::string path, error;
    bool csv = false, json = false, given = false, exposure = false;
    std::vector<ExcludedSpan> excluded;
    std::optional<double> period;
    std::vector<DosimeterRule> dosimeters;
    std::string dosimetersFile;
    cli::ArgumentList args(std::vector<std::string>(argv + 1, argv + argc));
    while (args.Next()) {
        const std::string& a = args.Current();
        if (!args.IsOption()) {
            if (given)
                return g_say.Usage("more than one file: " + path + " and " + a);
            path = a;
            given = true;
        } else if (a == "--help" || a == "-h") {
            if (!args.NoValue(error))
                return g_say.Usage(error);
            std::fputs(kUsageText, stdout);
            return cli::kSuccess;
        } else if (a == "--version") {
            if (!args.NoValue(error))
                return g_say.Usage(error);
            return g_say.Version();
        } else if (a == "--exposure") {
            if (!args.NoValue(error))
                return g_say.Usage(error);
            exposure = true;
        } else if (a == "--dosimeter") {
            std::string spec;
            if (!args.Value(spec, error))
                return g_say.Usage(error);
            std::optional<DosimeterRule> rule = DosimeterRule::Parse(spec, error);
            if (!rule)
                return g_say.Usage("--dosimeter: " + error);
            // Checked before the push, so the fifth rule is the one refused.
            if (dosimeters.size() == 4)
                return g_say.Usage("--dosimeter: four dosimeters at most");
            dosimeters.push_back(*rule);
        } else if (a == "--exclude") {
            std::string range;
            if (!args.Value(range, error) || !survey::AddExcludeOption(range, excluded, error))
                return g_say.Usage(error);
        } else if (a == "--period") {
            std::string length;
            // The assignment inside the condition both keeps the parsed length and tests whether
            // there is one.
            if (!args.Value(length, error) || !(period = survey::PeriodOption(length, error)))
                return g_say.Usage(error);
        } else if (a == "--dosimeters") {
            if (!args.Value(dosimetersFile, error))
                return g_say.Usage(error);
        } else if (a == "--csv" || a == "--json") {
            if (!args.NoValue(error))
                return g_say.Usage(error);
            (a == "--csv" ? csv : json) = true;
        } else {
            return g_say.Usage("unknown option " + a);
        }
    }
    if (!given)
        return g_say.Usage("no file given");
    if (csv && json)
        return g_say.Usage("--csv or --json, not both");
    // This looks only at the command line, as the sidecar has not been read yet. A listing whose
    // excluded spans all come from the sidecar therefore uses the standard dosimeters set up
    // below.
    if (!exposure && excluded.empty() && (!dosimeters.empty() || !dosimetersFile.empty()))
        return g_say.Usage("--dosimeter and --dosimeters go with --exposure or --exclude");
    if (exposure && csv)
        return g_say.Usage("--exposure lists or writes JSON, not CSV");
    if (exposure && (!excluded.empty() || period))
        return g_say.Usage("--exposure gives whole tests; --exclude and --period go with the listing, --json or --csv");
    // Excluded spans change figures and not the interval rows, so with --csv they have an effect
    // only in the table of periods.
    if (csv && !excluded.empty() && !period)
        return g_say.Usage("--csv keeps every interval; --exclude goes with --csv only for the table of a --period");
    if (!dosimeters.empty() && !dosimetersFile.empty())
        return g_say.Usage("--dosimeter or --dosimeters, not both");
    // Without --dosimeter the meter's own rule comes first, with three fields set here and the
    // others at their defaults, followed by the rules of the file or the built-in ones. A single
    // --dosimeter replaces this whole set and does not add to it.
    if (dosimeters.empty()) {
        DosimeterRule own;
        own.name = "meter";
        own.exchangeRate = 5;
        own.weighting = DosimeterRule::Weighting::leq;
        dosimeters.push_back(own);
        std::vector<DosimeterRule> chosen = dosimeterfile::Defaults();
        if (!dosimetersFile.empty()) {
            std::optional<std::vector<DosimeterRule>> read = dosimeterfile::ReadHost(dosimetersFile, error);
            if (!read)
                return g_say.Fail(error);
            chosen = *read;
        }
        dosimeters.insert(dosimeters.end(), chosen.begin(), chosen.end());
    }

    cli::TemporaryFiles::RemoveOnSignals();
    cli::SpooledInput in;
    // Settled lets a stream be given up early: a pipe carrying some other kind of data is refused
    // without waiting for its end.
    if (!in.Open(path, error, Settled))
        return g_say.Fail(error);
    const std::string& name = in.Name();
    const cli::StoredFileKind kind = cli::KindOfStoredFile(in.Path());
    if (kind == cli::StoredFileKind::unknown)
        return g_say.Fail(name + ": not a measurement file or a settings file");

    CFile file;
    if (!file.OpenHost(in.Path(), CFile::modeRead))
        return g_say.Fail(name + ": cannot be read");
    CArchive ar(file, CArchive::load);

    // Only now is the kind of file known. --exposure on a settings file counts as a wrong file,
    // exit status 1, while --csv, --exclude and --period on one are told as command-line errors,
    // exit status 2.
    if (exposure && kind == cli::StoredFileKind::settings)
        return g_say.Fail(name + ": not a measurement file; --exposure reads the intervals of one");
    if (kind == cli::StoredFileKind::settings) {
        if (csv)
            return g_say.Usage(name + " is a settings file; --csv is for measurement files");
        if (!excluded.empty() || period)
            return g_say.Usage(name + " is a settings file; --exclude and --period are for measurement files");
        PersistedSettings s;
        settingsfile::ReadReport report = settingsfile::Read(ar, s, "");
        // Printed before the report is judged, so that a damaged file still shows the settings
        // read ahead of the damage.
        Print(json ? formats::SettingsJson(s, report) : formats::SettingsListing(s, report));
        if (!report.complete)
            return g_say.Fail(name + ": offset " + std::to_string(report.offset) + ": " + report.error);
        // Only constants that were read are checked. Each takes 8 bytes, so input 0 is told at
        // offset 60 and input 1 at 68. A value that is not usable makes the exit status 1 although
        // the structure is whole.
        for (int i = 0; i < report.constantsRead; ++i)
            if (!PersistedSettings::IsUsableCalibration(s.m_calibration[i]))
                return g_say.Fail(name + ": offset " + std::to_string(kFirstConstantOffset + 8 * i) +
                                  ": the calibration constant of input " + std::to_string(i) +
                                  " is not a usable number");
        return Finish();
    }

    if (exposure) {
        // Unlike the listing below, this holds all intervals in memory at once. Damage is reported
        // after the tests recovered ahead of it have been printed.
        MeasurementFile m = ReadMeasurementFile(ar);
        Print(json ? formats::ExposureJson(m, dosimeters) : formats::ExposureListing(m, dosimeters));
        if (!m.error.empty())
            return g_say.Fail(name + ": offset " + std::to_string(m.errorOffset) + ": " + m.error);
        if (!m.ended)
            g_say.Warn(name + ": no end item: a data file still being written, or a file cut short");
        return Finish();
    }
    // Item by item: the first lines go out at once and memory stays flat,
    // however long the file. The calibrator checks kept beside it follow the
    // listing, and join the JSON before its close: its last piece waits.
    // Each test's figures follow its intervals.
    const std::optional<formats::MeasurementSidecarData> sidecar = SidecarBeside(path);
    // Has a value only if there is at least one check, so the tests further down need not ask
    // whether it is empty.
    std::optional<formats::MeasurementChecks> checks;
    if (sidecar && !sidecar->checks.Empty())
        checks = sidecar->checks;
    // The figures keep a reference to sidecar, which therefore has to stay where it is until the
    // run ends.
    TestFiguresRun figures(excluded, dosimeters, period, sidecar);
    const bool periodsCsv = csv && period;
    // Only JSON needs its last piece held back, because the checks go inside the object; in a
    // listing they simply follow.
    const bool holdLast = json && checks;
    bool written = true;
    std::string held;
    auto put = [&written](std::string_view text) {
        // After the first failed write nothing more is written, and the loop below stops reading
        // as well.
        written = written && std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    };
    using Form = formats::MeasurementStream::Form;
    formats::MeasurementStream stream(csv        ? Form::csv
                                          : json ? Form::json
                                                 : Form::listing,
                                      [&](std::string_view text) {
                                          // With a table of periods the interval rows are dropped
                                          // here, not at the source; the rows of that table go
                                          // straight to put.
                                          if (periodsCsv)
                                              return;
                                          if (!holdLast)
                                              return put(text);
                                          // Runs one piece behind: with pieces A, B and C, the
                                          // arrival of B sends A and the arrival of C sends B. C
                                          // stays in held until the checks have been worked into
                                          // it.
                                          put(held);
                                          held.assign(text);
                                      });
    // The stream asks for this text when a test ends and places it after that test's intervals.
    if (figures.Any())
        stream.OnTestEnd([&] { return json ? figures.JsonMembers() : figures.ListingText(); });
    // Written before the first item, so a file without tests still gives a table with its header.
    if (periodsCsv)
        put(formats::PeriodsCsvHeader(true));
    // Writes the period rows of the test just over. InTest is false before the first test or
    // interval, so the first start item writes none.
    auto endTest = [&] {
        if (periodsCsv && figures.InTest())
            put(figures.CsvRows());
    };
    MeasurementItemReader reader(ar);
    MeasurementItemReader::Item item;
    MeasurementItemReader::Step step;
    std::string damage;
    bool ended = false;
    // The order at a start item matters. endTest and stream.Add come first, while figures still
    // holds the test that is over; Begin then replaces it. With Begin first, the figures of the
    // new, still empty test would be printed under the old one.
    while (written && (step = reader.Next(item, damage)) == MeasurementItemReader::Step::Item) {
        ended = ended || item.kind == MeasurementItemReader::Kind::EndItem;
        if (item.kind == MeasurementItemReader::Kind::StartOfTest)
            endTest();
        stream.Add(item);
        if (item.kind == MeasurementItemReader::Kind::StartOfTest)
            figures.Begin(item.number);
        else if (item.kind == MeasurementItemReader::Kind::Interval)
            figures.Add(item.record);
    }
    // The last test has no start item after it, so its rows are written here, also when damage
    // ended the loop.
    endTest();
    if (!written)
        return g_say.Fail("standard output: write failed");
    // Closes the output form and is told of damage or a missing end item, so that the text can end
    // properly in these cases too. With holdLast its last piece remains in held.
    stream.Finish(ended, damage, item.offset);
    if (holdLast)
        put(formats::WithCalibratorChecks(held, *checks));
    else if (checks && !csv)
        put(formats::MeasurementChecksListing(*checks));
    if (!written)
        return g_say.Fail("standard output: write failed");
    // Comes after everything readable has been handed to standard output.
    if (!damage.empty())
        return g_say.Fail(name + ": offset " + std::to_string(item.offset) + ": " + damage);
    // Just a warning: the run can still end with exit status 0, since a file still being recorded
    // has no end item yet.
    if (!ended)
        g_say.Warn(name + ": no end item: a data file still being written, or a file cut short");
    return Finish();
}
