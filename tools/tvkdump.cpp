// tvkdump: reads measurement files and settings files, checks their
// structure and prints or converts them.
#include "formats/MeasurementFormats.h"
#include "formats/MeasurementSidecarJson.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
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

const char* const kUsageText = "usage: tvkdump FILE [--csv | --json]\n"
                               "\n"
                               "Reads a measurement file (*.tvk) or a settings file (settings.dat), checks its\n"
                               "structure and lists it. FILE - is standard input; a pipe or FIFO is read to\n"
                               "its end (1 GiB at most: give a longer file by its name).\n"
                               "  --csv       one row per interval: test, then the columns of tvk7-analyze\n"
                               "              --csv (under and over stay empty: the file does not store them)\n"
                               "  --json      the whole file as one JSON object (NaN and infinities as null)\n"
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
    bool csv = false, json = false, given = false;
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

    if (kind == cli::StoredFileKind::settings) {
        if (csv)
            return g_say.Usage(name + " is a settings file; --csv is for measurement files");
        PersistedSettings s;
        settingsfile::ReadReport report = settingsfile::Read(ar, s, "");
        Print(json ? formats::SettingsJson(s, report) : formats::SettingsListing(s, report));
        if (report.version < 1 || report.version > settingsfile::kVersion)
            g_say.Warn(name + ": version " + std::to_string(report.version) + ", read as version 4");
        if (!report.complete)
            return g_say.Fail(name + ": offset " + std::to_string(report.offset) + ": " + report.error);
        return Finish();
    }

    MeasurementFile m = ReadMeasurementFile(ar);
    const std::optional<formats::MeasurementChecks> checks = ChecksBeside(path);
    if (csv)
        Print(formats::MeasurementCsv(m));
    else if (json)
        Print(checks ? formats::WithCalibratorChecks(formats::MeasurementJson(m), *checks)
                     : formats::MeasurementJson(m));
    else
        Print(formats::MeasurementListing(m) + (checks ? formats::MeasurementChecksListing(*checks) : ""));
    if (!m.error.empty())
        return g_say.Fail(name + ": offset " + std::to_string(m.errorOffset) + ": " + m.error);
    if (!m.ended)
        g_say.Warn(name + ": no end item: a data file still being written, or a file cut short");
    return Finish();
}
