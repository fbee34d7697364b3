#include "analysis/PeriodicLeq.h"
#include "formats/CalibrationRecordJson.h"
#include "formats/MeasurementReport.h"
#include "formats/ReportInputs.h"
#include "host/web/ContentDisposition.h"
#include "host/web/HistoryRoutes.h"
#include "host/web/WebRequest.h"
#include "host/web/WebServerImpl.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "platform/kernel/DeviceFileSystem.h"
#include "storage/DosimeterSettingsFile.h"
#include "storage/MeasurementItemReader.h"
#include "storage/MeasurementItems.h"
#include "storage/SettingsFile.h"

#include <ctime>

namespace web {

namespace {

// The report read item by item, so that a week's file costs the meter a few
// bytes an interval, not the whole file.
MeasurementResult MakeReport(const std::filesystem::path& host, bool live, formats::MeasurementSidecarData sidecar,
                             formats::ReportOptions options, const std::atomic<bool>& cancel)
{
    MeasurementResult r;
    CFile file;
    if (!file.OpenHost(host, CFile::modeRead)) {
        r.status = 404;
        r.error = "the file cannot be read";
        return r;
    }
    CArchive ar(file, CArchive::load);
    formats::MeasurementReport report(std::move(sidecar), std::move(options));
    MeasurementItemReader reader(ar);
    MeasurementItemReader::Item item;
    MeasurementItemReader::Step step;
    std::string damage;
    std::uint64_t items = 0;
    while ((step = reader.Next(item, damage)) == MeasurementItemReader::Step::Item) {
        report.Add(item);
        // A stopping server does not wait for the rest of a week.
        if (++items % 65536 == 0 && cancel) {
            r.status = 503;
            r.error = "the meter is stopping";
            return r;
        }
    }
    // A report of half a file would pass for the whole of it; but the item
    // the meter is writing at the end of its own data file is not yet whole.
    std::error_code ec;
    const std::uint64_t length = std::filesystem::file_size(host, ec);
    const bool beingWritten = live && !ec && item.offset + items::kIntervalBytes >= length;
    if (step == MeasurementItemReader::Step::Damaged && !beingWritten) {
        r.status = 422;
        r.error = "the file is damaged at offset " + std::to_string(item.offset) + ": " + damage +
            "; download it as .tvk to check it";
        return r;
    }
    r.body = report.Page();
    return r;
}

}  // namespace

// GET /api/report?path=FILE[&period=LEN]: the report of a measurement file
// of the catalog (or, without a path, of the meter's data file) as a
// download, with the meter's own settings and dosimeters. Made on the
// background threads while the request waits parked: a day's file takes a
// second or more.
std::optional<WebReply> WebServer::Impl::Report(MHD_Connection* c, Exchange& ex)
{
    if (!m_files)
        return Fail(503, "no device root");
    std::string error;
    formats::ReportOptions options;
    if (std::optional<std::string> period = WebRequest::Param(c, "period")) {
        std::optional<double> length = CPeriodicLeq::ParseLength(*period, error);
        if (!length)
            return Fail(400, "period: " + error);
        options.period_s = *length;
    }
    std::string devicePath = WebRequest::Param(c, "path").value_or("");
    const std::string working = m_ports.meter ? m_ports.meter->Read().dataFile : "";
    if (devicePath.empty())
        devicePath = working;
    std::optional<std::filesystem::path> host = m_files->Measurement(devicePath, error);
    if (!host)
        return Fail(404, error);
    std::optional<std::filesystem::path> workingHost =
        working.empty() ? std::nullopt : m_files->Measurement(working, error);
    const bool live = workingHost && *workingHost == *host;

    std::optional<formats::MeasurementSidecarData> sidecar = formats::ReadSidecarBeside(*host, error);
    if (!sidecar)
        return Fail(422, error);

    const std::string program = DeviceFileSystem::ProgramDirectory();
    const std::optional<std::filesystem::path> settings =
        m_ports.root->ToHost(program + settingsfile::kFileName, &error);
    std::error_code ec;
    if (settings && std::filesystem::is_regular_file(*settings, ec)) {
        options.settings = formats::ReadInstrumentSettings(*settings, "the meter's settings file", error);
        if (!options.settings)
            options.settingsUnknown = error + ".";
    } else {
        options.settingsUnknown = "the meter has no settings file yet (it saves one when it ends).";
    }
    const std::optional<std::filesystem::path> rules = m_ports.root->ToHost(program + dosimeterfile::kFileName, &error);
    if (rules && std::filesystem::is_regular_file(*rules, ec)) {
        std::optional<std::vector<DosimeterRule>> read = dosimeterfile::ReadHost(*rules, error);
        if (!read)
            return Fail(500, error);
        options.dosimeters = formats::ReportOptions::ReportDosimeters(*read);
        options.dosimetersSource = "the meter's dosimeters file";
    }
    const std::string name = host->stem().string();
    options.name = host->filename().string();
    options.madeAt = formats::UtcTimeText(static_cast<std::int64_t>(std::time(nullptr)));

    // Each request its own report (it says when it was made); the key ties
    // the woken request to the work it waited for.
    const std::string key = "report|" + host->string() + "|" + WebRequest::Param(c, "period").value_or("");
    const std::string version = options.madeAt + "|" + std::to_string(ex.waits);
    HistoryRoutes::Outcome out = m_history->InBackground(
        c, ex, key, version,
        [host = *host, live, sidecar = std::move(*sidecar), options = std::move(options)](
            const std::atomic<bool>& cancel) { return MakeReport(host, live, sidecar, options, cancel); });
    if (out.parked)
        return std::nullopt;
    if (out.reply)
        return std::move(*out.reply);

    WebReply r;
    r.type = "text/html; charset=utf-8";
    r.body = out.result->body;
    // Should a browser show it in place, nothing in it may run or fetch.
    r.Header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'");
    r.Header("Content-Disposition", ContentDisposition::Attachment(name + ".html"));
    return r;
}

}  // namespace web
