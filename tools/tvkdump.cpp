// tvkdump: reads measurement files and settings files, checks their
// structure and prints or converts them.
#include "formats/MeasurementExposure.h"
#include "formats/MeasurementFormats.h"
#include "formats/MeasurementSidecarJson.h"
#include "formats/MeasurementStream.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "storage/DosimeterSettingsFile.h"
#include "storage/MeasurementItemReader.h"
#include "storage/MeasurementItems.h"
#include "storage/MeasurementReader.h"
#include "storage/MeasurementSidecar.h"
#include "storage/SettingsFile.h"
#include "tools/cli/ArgumentList.h"
#include "tools/cli/Diagnostics.h"
#include "tools/cli/ExitCodes.h"
#include "tools/cli/SpooledInput.h"
#include "tools/cli/StoredFileKind.h"
#include "tools/cli/TemporaryFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const cli::Diagnostics g_say("tvkdump");
// Where a settings file's calibration constants start, in every version.
constexpr int kFirstConstantOffset = 60;

const char* const kUsageText = "usage: tvkdump FILE [--csv | --json]\n"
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
                               "The calibrator checks kept beside a measurement file (its name with .json)\n"
                               "are listed after it, and in its JSON as calibratorChecks.\n"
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
    switch (cli::KindOfStoredFile(soFar)) {
    case cli::StoredFileKind::unknown:
        return true;
    case cli::StoredFileKind::measurement:
        break;
    default:
        return false;
    }
    CFile file;
    if (!file.OpenHost(soFar, CFile::modeRead))
        return false;
    CArchive ar(file, CArchive::load);
    MeasurementScan scan = ScanMeasurementFile(ar);
    return !scan.error.empty() && !ar.Failed() && scan.errorOffset + items::kIntervalBytes < length;
}

// The calibrator checks in the sidecar beside a measurement file given by
// its name; none for a stream.
std::optional<formats::MeasurementChecks> ChecksBeside(const std::string& path)
{
    std::error_code ec;
    if (path == "-" || !std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    const std::string sidecar = measurementsidecar::PathFor(path);
    std::ifstream in(sidecar, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    std::optional<formats::MeasurementChecks> checks = formats::ParseMeasurementChecks(text.str(), error);
    if (!checks)
        g_say.Warn(sidecar + ": the calibrator checks cannot be read: " + error);
    return checks;
}

void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

int Finish()
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return g_say.Fail("standard output: write failed");
    return cli::kSuccess;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string path, error;
    bool csv = false, json = false, given = false, exposure = false;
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
            if (dosimeters.size() == 4)
                return g_say.Usage("--dosimeter: four dosimeters at most");
            dosimeters.push_back(*rule);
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
    if (!exposure && (!dosimeters.empty() || !dosimetersFile.empty()))
        return g_say.Usage("--dosimeter and --dosimeters go with --exposure");
    if (exposure && csv)
        return g_say.Usage("--exposure lists or writes JSON, not CSV");
    if (!dosimeters.empty() && !dosimetersFile.empty())
        return g_say.Usage("--dosimeter or --dosimeters, not both");
    if (exposure && dosimeters.empty()) {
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

    if (exposure && kind == cli::StoredFileKind::settings)
        return g_say.Fail(name + ": not a measurement file; --exposure reads the intervals of one");
    if (kind == cli::StoredFileKind::settings) {
        if (csv)
            return g_say.Usage(name + " is a settings file; --csv is for measurement files");
        PersistedSettings s;
        settingsfile::ReadReport report = settingsfile::Read(ar, s, "");
        Print(json ? formats::SettingsJson(s, report) : formats::SettingsListing(s, report));
        if (!report.complete)
            return g_say.Fail(name + ": offset " + std::to_string(report.offset) + ": " + report.error);
        for (int i = 0; i < report.constantsRead; ++i)
            if (!PersistedSettings::IsUsableCalibration(s.m_calibration[i]))
                return g_say.Fail(name + ": offset " + std::to_string(kFirstConstantOffset + 8 * i) +
                                  ": the calibration constant of input " + std::to_string(i) +
                                  " is not a usable number");
        return Finish();
    }

    if (exposure) {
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
    const std::optional<formats::MeasurementChecks> checks = ChecksBeside(path);
    const bool holdLast = json && checks;
    bool written = true;
    std::string held;
    auto put = [&written](std::string_view text) {
        written = written && std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    };
    using Form = formats::MeasurementStream::Form;
    formats::MeasurementStream stream(csv        ? Form::csv
                                          : json ? Form::json
                                                 : Form::listing,
                                      [&](std::string_view text) {
                                          if (!holdLast)
                                              return put(text);
                                          put(held);
                                          held.assign(text);
                                      });
    MeasurementItemReader reader(ar);
    MeasurementItemReader::Item item;
    MeasurementItemReader::Step step;
    std::string damage;
    bool ended = false;
    while (written && (step = reader.Next(item, damage)) == MeasurementItemReader::Step::Item) {
        ended = ended || item.kind == MeasurementItemReader::Kind::EndItem;
        stream.Add(item);
    }
    if (!written)
        return g_say.Fail("standard output: write failed");
    stream.Finish(ended, damage, item.offset);
    if (holdLast)
        put(formats::WithCalibratorChecks(held, *checks));
    else if (checks && !csv)
        put(formats::MeasurementChecksListing(*checks));
    if (!written)
        return g_say.Fail("standard output: write failed");
    if (!damage.empty())
        return g_say.Fail(name + ": offset " + std::to_string(item.offset) + ": " + damage);
    if (!ended)
        g_say.Warn(name + ": no end item: a data file still being written, or a file cut short");
    return Finish();
}
