// tvk7-report: a measurement file's report as one HTML file, and as PDF.
#include "analysis/PeriodicLeq.h"
#include "formats/CalibrationRecordJson.h"
#include "formats/MeasurementReport.h"
#include "formats/ReportInputs.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "platform/kernel/DeviceFileSystem.h"
#include "storage/DosimeterSettingsFile.h"
#include "storage/MeasurementItemReader.h"
#include "storage/MeasurementSidecar.h"
#include "storage/SettingsFile.h"
#include "tools/cli/ArgumentList.h"
#include "tools/cli/Diagnostics.h"
#include "tools/cli/ExitCodes.h"
#include "tools/cli/FileIdentity.h"
#include "tools/cli/OutputFile.h"
#include "tools/cli/SpooledInput.h"
#include "tools/cli/StoredFileKind.h"
#include "tools/cli/TemporaryFiles.h"
#include "tools/report/ChromiumPdf.h"

#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const cli::Diagnostics g_say("tvk7-report");

const char* const kUsageText =
    "usage: tvk7-report FILE.tvk [-o OUT.html] [--pdf] [--period LEN] [--settings settings.dat]\n"
    "                  [--dosimeters FILE]\n"
    "\n"
    "Writes a measurement file's report as one self-contained HTML file: its tests\n"
    "with their dates, the calibrator checks and drift, the instrument's settings,\n"
    "and for each test its levels with and without the excluded spans, its time\n"
    "history and octave spectrum, the periodic table, the dosimeters, its events,\n"
    "markers and excluded spans (the checks, clock, events and spans from the\n"
    "sidecar NAME.json beside the file).\n"
    "  -o OUT.html          where to write it (default NAME.html beside FILE; - is\n"
    "                       standard output)\n"
    "  --pdf                also OUT.pdf beside the HTML, printed by headless Chromium\n"
    "                       (Debian's package chromium)\n"
    "  --period LEN         the periodic table's period: 15m (default), 1h, 90s, 900\n"
    "  --settings FILE      the instrument's settings.dat; without it, the one of the\n"
    "                       meter's root above FILE (Program Files/TVK-7/settings.dat),\n"
    "                       or \"not known\"\n"
    "  --dosimeters FILE    the rules of dosimeters 2 to 4 (a meter's dosimeters.txt);\n"
    "                       without it the one beside the settings, or OSHA PEL, NIOSH\n"
    "                       and ISO. Dosimeter 1 is the meter's rule at its defaults.\n"
    "  --help, --version\n"
    "\n"
    "Outputs are written beside their target and renamed into place when whole.\n"
    "Exit status: 0 done; 1 a file that cannot be read or written, is no\n"
    "measurement file, is damaged (told with its byte offset), or a PDF Chromium\n"
    "could not make; 2 a command-line error.\n";

// The device's own settings file, seen from the host: below the program's
// folder of the device root.
fs::path SettingsBelowRoot(const fs::path& root)
{
    // Turns the device's backslash path into a host path, folder by folder. A folder is added at
    // the backslash that ends it, so the program directory has to end in one. "\Program
    // Files\TVK-7\" below /mnt gives /mnt/Program Files/TVK-7/settings.dat; the empty part before
    // the leading backslash is skipped.
    fs::path p = root;
    std::string program = DeviceFileSystem::ProgramDirectory();
    std::string part;
    for (char c : program) {
        if (c == '\\') {
            if (!part.empty())
                p /= part;
            part.clear();
        } else {
            part += c;
        }
    }
    return p / settingsfile::kFileName;
}

// The settings of the meter whose root holds the measurement: the first
// folder above it that has the program's settings file.
std::optional<fs::path> SettingsAboveMeasurement(const fs::path& measurement)
{
    std::error_code ec;
    // Made absolute first, since a bare "day.tvk" has no parent folders to climb. If that fails
    // the path is empty, the loop does not run and no settings are found.
    fs::path folder = fs::absolute(measurement, ec).parent_path();
    // For /mnt/meter/Data/day.tvk this tries /mnt/meter/Data, /mnt/meter, /mnt and /, nearest
    // first, so the innermost meter root wins. The climb stops after 32 folders at the latest.
    for (int depth = 0; depth < 32 && !folder.empty(); ++depth) {
        const fs::path candidate = SettingsBelowRoot(folder);
        // The error_code form counts a folder that may not be looked into as having no settings,
        // where the other form would throw.
        if (fs::is_regular_file(candidate, ec))
            return candidate;
        // The root directory is its own parent; without this test it would be tried again until
        // the depth ran out.
        if (folder == folder.parent_path())
            break;
        folder = folder.parent_path();
    }
    return std::nullopt;
}

// NAME of NAME.tvk (any case), or the whole name.
std::string WithoutTvk(const std::string& path)
{
    // "day.tvk" and "day.TVK" give "day", while "day.dat" stays whole, so that its report becomes
    // "day.dat.html" and still shows what it was made from.
    const fs::path p(path);
    std::string extension = p.extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".tvk")
        return path;
    return (p.parent_path() / p.stem()).string();
}

// The PDF's name for an HTML name: "out.html" and "out.HTM" give "out.pdf", another name such as
// "out.txt" gives "out.txt.pdf". The result never has the same spelling as the HTML's name.
std::string PdfBeside(const std::string& html)
{
    const fs::path p(html);
    std::string extension = p.extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".html" || extension == ".htm")
        return (p.parent_path() / p.stem()).string() + ".pdf";
    return html + ".pdf";
}

// Writes text to path in one go and says whether all of it got there. The state is read after
// close, because buffered bytes may reach the file only then and a full disk would show no
// earlier. A failed open ends up as false too. The caller passes a temporary path and commits it
// afterwards.
bool WriteWhole(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return !out.fail();
}

}  // namespace

// Options are checked first, then the names of the outputs are compared with those of the inputs,
// then settings and dosimeter rules are gathered into options. Only after that is the measurement
// read, item by item, into the report. The page is complete in memory before an output is opened,
// so damage found while reading leaves an older report as it was. The PDF comes last, printed from
// the HTML file already in place.
int main(int argc, char** argv)
{
    std::string path, output, periodText = "15m", settingsPath, dosimetersPath, error;
    bool given = false, pdf = false;
    cli::ArgumentList args(std::vector<std::string>(argv + 1, argv + argc));
    while (args.Next()) {
        const std::string& a = args.Current();
        if (!args.IsOption()) {
            // A flag and not path.empty(), so that an empty argument also counts as the one file.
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
        } else if (a == "-o" || a == "--output") {
            if (!args.Value(output, error))
                return g_say.Usage(error);
            if (output.empty())
                return g_say.Usage(a + " needs a file name");
        } else if (a == "--pdf") {
            if (!args.NoValue(error))
                return g_say.Usage(error);
            pdf = true;
        } else if (a == "--period") {
            if (!args.Value(periodText, error))
                return g_say.Usage(error);
        } else if (a == "--settings") {
            if (!args.Value(settingsPath, error))
                return g_say.Usage(error);
        } else if (a == "--dosimeters") {
            if (!args.Value(dosimetersPath, error))
                return g_say.Usage(error);
        } else {
            return g_say.Usage("unknown option " + a);
        }
    }
    if (!given)
        return g_say.Usage("no file given");
    // The default "15m" goes through the same parser as a length from the command line; the result
    // is in seconds.
    const std::optional<double> period = CPeriodicLeq::ParseLength(periodText, error);
    if (!period)
        return g_say.Usage("--period: " + error);
    // "-" as the file is standard input. It has no folder and no name, so there is no default
    // output, no sidecar beside it and no search for a meter's root above it.
    const bool fromStream = path == "-";
    if (fromStream && output.empty())
        return g_say.Usage("standard input has no name to write the report beside: give -o");
    if (output.empty())
        output = WithoutTvk(path) + ".html";
    // Chromium prints from a named file, so the HTML has to exist as one.
    if (pdf && output == "-")
        return g_say.Usage("--pdf prints the HTML file: give -o a file, not standard output");
    // Empty when no PDF is wanted; the loop over the outputs below skips it then.
    const std::string pdfPath = pdf ? PdfBeside(output) : std::string();

    // No output may replace what the report is made of.
    using Identity = cli::FileIdentity;
    // Each input goes in with the name to show in the message. The sidecar is one of them although
    // the user did not name it: "-o day.json" for day.tvk would otherwise replace the checks and
    // spans the report is made from.
    std::vector<std::pair<std::string, Identity>> inputs = {{path, Identity::Of(path, Identity::Role::input)}};
    if (!fromStream)
        inputs.emplace_back(measurementsidecar::PathFor(path),
                            Identity::Of(measurementsidecar::PathFor(path), Identity::Role::input));
    for (const std::string& other : {settingsPath, dosimetersPath})
        if (!other.empty())
            inputs.emplace_back(other, Identity::Of(other, Identity::Role::input));
    for (const std::string& out : {output, pdfPath}) {
        if (out.empty())
            continue;
        const Identity target = Identity::Of(out, Identity::Role::output);
        for (const auto& [name, identity] : inputs)
            if (target.SameAs(identity))
                return g_say.Usage("the output " + out + " is an input (" + name + ")");
    }
    // PdfBeside never returns the HTML's own spelling, so a match here means two names for one
    // file, such as a link.
    if (pdf && Identity::Of(pdfPath, Identity::Role::output).SameAs(Identity::Of(output, Identity::Role::output)))
        return g_say.Usage("the PDF " + pdfPath + " would replace the HTML");

    // Filled step by step down to madeAt and then moved into the report, so it must not be used
    // after that.
    formats::ReportOptions options;
    options.period_s = *period;
    options.name = fromStream ? "standard input" : fs::path(path).filename().string();

    // The instrument's settings: those given, or the meter's own above the
    // measurement; their dosimeters file beside them.
    std::optional<fs::path> settingsFile;
    if (!settingsPath.empty())
        settingsFile = settingsPath;
    else if (!fromStream)
        settingsFile = SettingsAboveMeasurement(path);
    if (settingsFile) {
        std::optional<formats::InstrumentSettings> read =
            formats::ReadInstrumentSettings(*settingsFile, settingsFile->string(), error);
        // Settings the user named have to be readable. Those merely found above the measurement
        // may fail: the report is still written, with a warning here and the reason in its text.
        if (!read && !settingsPath.empty())
            return g_say.Fail(error);
        if (!read) {
            g_say.Warn(error);
            options.settingsUnknown = "the meter's settings file " + settingsFile->string() + " cannot be read.";
        } else if (!read->read.complete) {
            g_say.Warn(settingsFile->string() + ": offset " + std::to_string(read->read.offset) + ": " +
                       read->read.error);
        }
        // Empty when the file could not be read, and settingsUnknown then holds the sentence that
        // explains it.
        options.settings = read;
    } else {
        options.settingsUnknown = fromStream ? "no settings file was given (--settings)."
                                             : "no settings file was given (--settings), and none was found at a "
                                               "meter's root above the measurement.";
    }
    // A file given with --dosimeters comes first, then the one beside the settings file, which
    // counts even if those settings could not be read. With neither, options keeps the dosimeters
    // it was constructed with.
    std::optional<fs::path> rulesFile;
    if (!dosimetersPath.empty())
        rulesFile = dosimetersPath;
    else if (settingsFile && fs::is_regular_file(settingsFile->parent_path() / dosimeterfile::kFileName))
        rulesFile = settingsFile->parent_path() / dosimeterfile::kFileName;
    if (rulesFile) {
        std::optional<std::vector<DosimeterRule>> rules = dosimeterfile::ReadHost(*rulesFile, error);
        // Stricter than for the settings: a rules file that cannot be read ends the run also when
        // it was found and not given.
        if (!rules)
            return g_say.Fail(error);
        options.dosimeters = formats::ReportOptions::ReportDosimeters(*rules);
        options.dosimetersSource = rulesFile->string();
    }

    // Called before the input is opened and before an output is, since both steps may create
    // temporary files that a signal would leave behind.
    cli::TemporaryFiles::RemoveOnSignals();
    cli::SpooledInput in;
    if (!in.Open(path, error))
        return g_say.Fail(error);
    const std::string& name = in.Name();
    if (cli::KindOfStoredFile(in.Path()) != cli::StoredFileKind::measurement)
        return g_say.Fail(name + ": not a measurement file");
    // Starts as present but empty, so that a measurement from standard input has a sidecar without
    // checks or spans and the move below is valid on both paths.
    std::optional<formats::MeasurementSidecarData> sidecar = formats::MeasurementSidecarData{};
    if (!fromStream) {
        // A sidecar that fails to read is an error and not a warning, as a report without its
        // checks and excluded spans would show other figures.
        sidecar = formats::ReadSidecarBeside(path, error);
        if (!sidecar)
            return g_say.Fail(error + "; no report written");
    }
    options.madeAt = formats::UtcTimeText(static_cast<std::int64_t>(std::time(nullptr)));

    CFile file;
    if (!file.OpenHost(in.Path(), CFile::modeRead))
        return g_say.Fail(name + ": cannot be read");
    CArchive ar(file, CArchive::load);
    // Item by item, so that a long file costs a few bytes an interval.
    formats::MeasurementReport report(std::move(*sidecar), std::move(options));
    MeasurementItemReader reader(ar);
    MeasurementItemReader::Item item;
    MeasurementItemReader::Step step;
    std::string damage;
    bool ended = false;
    // Next gives one item at a time until the data ends or damage is met, and step keeps which of
    // the two it was for the test after the loop.
    while ((step = reader.Next(item, damage)) == MeasurementItemReader::Step::Item) {
        // Once true it stays true, even if more items follow the end item.
        ended = ended || item.kind == MeasurementItemReader::Kind::EndItem;
        report.Add(item);
    }
    // A report of half a file would pass for the whole of it.
    if (step == MeasurementItemReader::Step::Damaged)
        return g_say.Fail(name + ": offset " + std::to_string(item.offset) + ": " + damage + "; no report written");
    // Unlike damage this is only a warning: the items read so far were whole, so the figures made
    // from them stand.
    if (!ended)
        g_say.Warn(name + ": no end item: a data file still being written, or a file cut short");
    const std::string html = report.Page();

    // Open, write to WritePath, then Commit, in this order. The target gets its new content at
    // Commit, so a return before that leaves an older report untouched.
    cli::OutputFile out;
    if (!out.Open(output, error))
        return g_say.Fail(error);
    if (!WriteWhole(out.WritePath(), html))
        return g_say.Fail(out.Name() + ": write failed");
    if (!out.Commit(error))
        return g_say.Fail(error);
    if (!pdf)
        return cli::kSuccess;

    // PrintToPdf reads the HTML by its final name, which is why the HTML is committed first. If
    // printing fails, the exit status is 1 but the HTML stays. The PDF has an OutputFile of its
    // own, so a failed print does not replace an older PDF either.
    cli::OutputFile printed;
    if (!printed.Open(pdfPath, error))
        return g_say.Fail(error);
    if (!report::PrintToPdf(output, printed.WritePath(), error))
        return g_say.Fail(pdfPath + ": " + error);
    if (!printed.Commit(error))
        return g_say.Fail(error);
    return cli::kSuccess;
}
