// tvkdump: reads measurement files and settings files, checks their
// structure and prints or converts them.
#include "app/files/MeasurementReader.h"
#include "app/files/SettingsFile.h"
#include "app/formats/MeasurementFormats.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kDamaged = 1;
constexpr int kUsage = 2;

const char* kUsageText = "usage: tvkdump FILE [--csv | --json]\n"
                         "\n"
                         "Reads a measurement file (*.tvk) or a settings file (settings.dat), checks its\n"
                         "structure and lists it; --csv writes one row per interval, --json the whole file.\n";

// Settings files start with their version number; measurement files with an
// item tag.
bool LooksLikeSettings(CFile& file)
{
    std::uint8_t head[4] = {};
    std::size_t n = file.Read(head, sizeof head);
    file.Seek(0, CFile::begin);
    return n == 4 && head[0] >= 1 && head[0] <= 0x7F && head[0] != 0x6F && head[0] != 0x7A && head[1] == 0 &&
        head[2] == 0 && head[3] == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string path;
    bool csv = false, json = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--csv")
            csv = true;
        else if (a == "--json")
            json = true;
        else if (a == "--help" || a == "-h") {
            std::fputs(kUsageText, stdout);
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "tvkdump: unknown option %s\n\n%s", a.c_str(), kUsageText);
            return kUsage;
        } else if (path.empty())
            path = a;
        else {
            std::fprintf(stderr, "tvkdump: more than one file: %s and %s\n", path.c_str(), a.c_str());
            return kUsage;
        }
    }
    if (path.empty() || (csv && json)) {
        std::fprintf(stderr, "tvkdump: %s\n\n%s", path.empty() ? "no file given" : "--csv or --json, not both",
                     kUsageText);
        return kUsage;
    }

    CFile file;
    if (!file.OpenHost(path, CFile::modeRead)) {
        std::fprintf(stderr, "tvkdump: %s\n", file.LastError().c_str());
        return kUsage;
    }
    CArchive ar(file, CArchive::load);

    if (LooksLikeSettings(file)) {
        if (csv) {
            std::fprintf(stderr, "tvkdump: %s is a settings file; --csv is for measurement files\n", path.c_str());
            return kUsage;
        }
        PersistedSettings s;
        settingsfile::ReadReport report = settingsfile::Read(ar, s, "");
        std::fputs((json ? formats::SettingsJson(s, report) : formats::SettingsListing(s, report)).c_str(), stdout);
        if (report.version < 1 || report.version > settingsfile::kVersion)
            std::fprintf(stderr, "tvkdump: %s: version %d, read as version 4\n", path.c_str(), report.version);
        if (!report.complete) {
            std::fprintf(stderr, "tvkdump: %s: offset %llu: %s\n", path.c_str(),
                         static_cast<unsigned long long>(report.offset), report.error.c_str());
            return kDamaged;
        }
        return 0;
    }

    MeasurementFile m = ReadMeasurementFile(ar);
    std::string out = csv ? formats::MeasurementCsv(m)
        : json            ? formats::MeasurementJson(m)
                          : formats::MeasurementListing(m);
    std::fputs(out.c_str(), stdout);
    if (!m.error.empty()) {
        std::fprintf(stderr, "tvkdump: %s: offset %llu: %s\n", path.c_str(),
                     static_cast<unsigned long long>(m.errorOffset), m.error.c_str());
        return kDamaged;
    }
    return 0;
}
