/*
 * Lists, receives and hands out files below the device root. An upload takes two steps that share
 * ex.upload: BeginUpload judges the name and opens it, and Upload commits it afterwards. A
 * download carries either the token or a ticket, which DownloadLink issues for one path and format
 * and puts into the address. Download then picks the reply: the file itself or its checks through
 * an open descriptor, or a CSV table streamed from the measurement.
 */
#include "formats/JsonValue.h"
#include "formats/JsonWriter.h"
#include "host/web/ByteRange.h"
#include "host/web/ContentDisposition.h"
#include "host/web/RecordingFormats.h"
#include "host/web/WebRequest.h"
#include "host/web/WebServerImpl.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace web {
namespace {

// Every byte but the unreserved ones as %XX, for a query parameter.
std::string UrlEncoded(const std::string& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        // Where char is signed, a byte from 0x80 up would be negative, and the shift below would
        // index before kHex. A backslash, 0x5C, gives 5 and 12, so "%5C".
        auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace

WebReply WebServer::Impl::Files() const
{
    if (!m_files)
        return Fail(503, "no device root");
    std::string working = m_ports.meter ? m_ports.meter->Read().dataFile : "";
    return WebReply::Json(FileCatalog::ToJson(m_files->Measurements(working)));
}

WebReply WebServer::Impl::Sources() const
{
    if (!m_files)
        return Fail(503, "no device root");
    return WebReply::Json(FileCatalog::ToJson(m_files->Sources()));
}

// The upload's name and folder are judged before any of its body is read.
std::optional<WebReply> WebServer::Impl::BeginUpload(MHD_Connection* c, Exchange& ex)
{
    if (!m_files)
        return Fail(503, "no device root");
    std::string name = WebRequest::Param(c, "name").value_or("");
    std::string error;
    // The name is judged before it is joined to the folder below, where it becomes part of a
    // device path.
    if (!RecordingFormats::CheckName(name, error))
        return Fail(400, error);
    std::optional<std::filesystem::path> folder = m_files->SourcesFolder(error);
    if (!folder)
        return Fail(500, error);
    // The device's own rules for names (devices, streams) hold as well.
    std::optional<std::filesystem::path> target =
        m_ports.root->ToHost(std::string(FileCatalog::kSourcesFolder) + "\\" + name, &error);
    // The resolved file must lie directly in the sources folder; a name that leads into a
    // subfolder or out of it is refused even if it resolves.
    if (!target || target->parent_path() != *folder)
        return Fail(400, "\"" + name + "\" is not a name a recording can have");
    RecordingUpload::Failure failure;
    ex.upload = RecordingUpload::Begin(*folder, name, m_options.maxSources, error, failure);
    // failure is read only when Begin gave no upload. A name already taken is 409; other failures
    // count as lack of storage, 507.
    if (!ex.upload)
        return Fail(failure == RecordingUpload::Failure::Exists ? 409 : 507, error);
    // Nothing returned means the upload may go on, with ex.upload set for Upload to commit.
    return std::nullopt;
}

WebReply WebServer::Impl::Upload(Exchange& ex)
{
    if (!ex.upload)
        return Fail(500, "the recording could not be stored");
    std::string error;
    RecordingUpload::Failure failure;
    if (!ex.upload->Commit(error, failure)) {
        // The failed upload is let go before the answer is made; error and failure are separate
        // copies and outlive it.
        ex.upload.reset();
        // Commit can still find the name taken, although BeginUpload has checked for that: another
        // upload may have finished in between.
        int status = failure == RecordingUpload::Failure::Exists ? 409
            : failure == RecordingUpload::Failure::Unplayable    ? 422
                                                                 : 507;
        return Fail(status, error);
    }
    // Target() and Size() must be read before the reset below destroys the upload. If the target
    // has no device path, the reply carries an empty one.
    std::optional<std::string> device = m_ports.root->ToDevice(ex.upload->Target());
    FileEntry entry;
    entry.devicePath = device.value_or("");
    entry.size = ex.upload->Size();
    ex.upload.reset();
    formats::JsonWriter j;
    j.BeginObject().Member("path", entry.devicePath).Member("size", entry.size).EndObject();
    WebReply r = WebReply::Json(j.Take());
    r.status = 201;
    return r;
}

// {"path": DEVICE PATH, "format": "tvk" | "csv" | "checks"}: a link that downloads
// the file without the token, for a minute.
WebReply WebServer::Impl::DownloadLink(const Exchange& ex)
{
    if (!m_files)
        return Fail(503, "no device root");
    std::string error;
    std::optional<formats::JsonValue> doc = formats::JsonValue::ParseObject(ex.body, error);
    // Unknown members are refused, so a misspelt name gets an error and is not silently ignored.
    if (!doc || !doc->OnlyMembers({"path", "format"}, error))
        return Fail(400, error);
    const formats::JsonValue* path = doc->Find("path");
    const formats::JsonValue* format = doc->Find("format");
    if (!path || path->type() != formats::JsonValue::Type::String)
        return Fail(400, "\"path\" must be the device path of a measurement file");
    if (!format || format->type() != formats::JsonValue::Type::String ||
        (format->AsString() != "tvk" && format->AsString() != "csv" && format->AsString() != "checks"))
        return Fail(400, "\"format\" must be tvk, csv or checks");
    // Only the outcome matters here: no ticket is issued for a path that names no measurement.
    // Download resolves the path again when the link is used.
    if (!m_files->Measurement(path->AsString(), error))
        return Fail(404, error);
    // The ticket is bound to this path and format; HasTicket compares both with the query, so the
    // address must carry them unchanged.
    std::optional<std::string> ticket = m_tickets.Issue(path->AsString(), format->AsString(), error);
    if (!ticket)
        return Fail(500, error);
    // The path needs encoding because a "&" or "#" in it would end the parameter early; format is
    // one of three plain words by now. "\Data\a b.tvk" becomes "%5CData%5Ca%20b.tvk".
    std::string url = "/api/files/download?path=" + UrlEncoded(path->AsString()) + "&format=" + format->AsString() +
        "&ticket=" + *ticket;
    formats::JsonWriter j;
    j.BeginObject().Member("url", url).EndObject();
    return WebReply::Json(j.Take());
}

// The calibrator checks kept beside a measurement file, as they are kept.
WebReply WebServer::Impl::Checks(const std::filesystem::path& measurement, const std::string& name) const
{
    // The checks share the measurement's name with another extension: run.tvk has them in
    // run.json.
    std::filesystem::path sidecar = measurement;
    sidecar.replace_extension(".json");
    WebReply r;
    r.fd = ::open(sidecar.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // Asking the open descriptor, not the path, ties type and size to the very file that will be
    // sent, even if the name is replaced meanwhile. A directory can be opened read-only too, so
    // the type is tested.
    if (r.fd < 0 || ::fstat(r.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Fail(404, "no calibrator checks are kept with this measurement");
    r.length = std::uint64_t(st.st_size);
    r.type = "application/json";
    r.Header("Content-Disposition", ContentDisposition::Attachment(name + ".json"));
    return r;
}

WebReply WebServer::Impl::FileReply(MHD_Connection* c, const std::filesystem::path& host, const char* type,
                                    const std::string& downloadName) const
{
    WebReply r;
    r.fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (r.fd < 0 || ::fstat(r.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Fail(404, "the file cannot be read");
    std::uint64_t size = std::uint64_t(st.st_size);
    // The size must be known first, since whether a range can be met depends on it.
    ByteRange range = ByteRange::Parse(WebRequest::Header(c, "Range"), size);
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        return std::move(
            Fail(416, "the range asked for lies past the end of the file (" + std::to_string(size) + " bytes)")
                .Header("Content-Range", "bytes */" + std::to_string(size)));
    }
    r.offset = range.first;
    r.length = range.length;
    if (range.kind == ByteRange::Kind::Part) {
        r.status = 206;
        // The last position is inclusive, hence the -1: 50 bytes from 100 of a 1000-byte file read
        // "bytes 100-149/1000". A part must therefore hold at least one byte, or the unsigned sum
        // would come out before its start.
        r.Header("Content-Range",
                 "bytes " + std::to_string(range.first) + "-" + std::to_string(range.first + range.length - 1) + "/" +
                     std::to_string(size));
    }
    r.type = type;
    r.Header("Accept-Ranges", "bytes").Header("Content-Disposition", ContentDisposition::Attachment(downloadName));
    return r;
}

WebReply WebServer::Impl::Download(MHD_Connection* c) const
{
    if (!m_files)
        return Fail(503, "no device root");
    // The default must stay the same as in HasTicket; otherwise a ticket for tvk would not fit an
    // address that leaves the format out.
    std::string format = WebRequest::Param(c, "format").value_or("tvk");
    if (format != "tvk" && format != "csv" && format != "checks")
        return Fail(400, "\"format\" must be tvk, csv or checks");
    std::string error;
    std::optional<std::filesystem::path> host = m_files->Measurement(WebRequest::Param(c, "path").value_or(""), error);
    if (!host)
        return Fail(404, error);
    // The name without its extension, so that .tvk, .csv or .json can be added for the saved file.
    std::string name = host->stem().string();
    if (format == "checks")
        return Checks(*host, name);
    if (format == "tvk")
        return FileReply(c, *host, "application/octet-stream", name + ".tvk");
    std::optional<MeasurementCsvStream::Damage> damage;
    WebReply r;
    r.csv = MeasurementCsvStream::Open(*host, error, damage);
    // Tested before r.csv, so that damage gets its own answer and not the general 404 below.
    if (damage) {
        // Half a table passed off as the whole file would mislead; the .tvk
        // itself is still there to be fetched and checked.
        return Fail(422,
                    "the file is damaged at offset " + std::to_string(damage->offset) + ": " + damage->what +
                        "; download it as .tvk to check it");
    }
    if (!r.csv)
        return Fail(404, error);
    // Unlike the file replies, this one sets no length and looks at no Range header: the table is
    // produced as a stream.
    r.type = "text/csv; charset=utf-8";
    r.Header("Content-Disposition", ContentDisposition::Attachment(name + ".csv"));
    return r;
}

}  // namespace web
