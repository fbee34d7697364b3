/*
 * Turns a reply the routes filled in into a response of the HTTP library. Queue picks one source
 * for the body, passes its ownership to the library, adds the headers and queues the result. What
 * it passes on is gone from the reply, so a reply can be queued only once.
 */
#include "host/web/WebReply.h"

#include "formats/JsonWriter.h"

#include <microhttpd.h>

#include <unistd.h>

namespace web {
namespace {

constexpr std::size_t kCsvBlock = 64 * 1024;

// Each cast must name the exact type Queue passed as cls. FreeShared drops one reference, and the
// bytes live on while another holder remains.
void FreeString(void* cls) { delete static_cast<std::string*>(cls); }
void FreeShared(void* cls) { delete static_cast<std::shared_ptr<const std::string>*>(cls); }
void FreeCsv(void* cls) { delete static_cast<MeasurementCsvStream*>(cls); }

// The position is ignored, as the stream keeps its own place. The end needs one of the two codes,
// because the library reads 0 as no data yet; the error code breaks off the transfer, so a partial
// table does not pass for a whole one.
ssize_t ReadCsv(void* cls, std::uint64_t, char* buf, std::size_t max)
{
    auto* csv = static_cast<MeasurementCsvStream*>(cls);
    std::size_t n = csv->Read(buf, max);
    if (n > 0)
        return static_cast<ssize_t>(n);
    return csv->Failed() ? MHD_CONTENT_READER_END_WITH_ERROR : MHD_CONTENT_READER_END_OF_STREAM;
}

// Every answer carries these: no sniffing of types, no caching of the
// meter's live state, no address of the meter sent on as a referrer.
constexpr std::pair<const char*, const char*> kEveryReply[] = {
    {"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "no-store"}, {"Referrer-Policy", "no-referrer"}};

}  // namespace

// fd starts at -1 by its initialiser, so the assignment closes nothing here.
WebReply::WebReply(WebReply&& other) noexcept { *this = std::move(other); }

WebReply& WebReply::operator=(WebReply&& other) noexcept
{
    if (this != &other) {
        if (fd >= 0)
            ::close(fd);
        status = other.status;
        type = std::move(other.type);
        body = std::move(other.body);
        headers = std::move(other.headers);
        shared = std::move(other.shared);
        // Leaves other without the descriptor, so that only one destructor closes it.
        fd = std::exchange(other.fd, -1);
        offset = other.offset;
        length = other.length;
        csv = std::move(other.csv);
    }
    return *this;
}

WebReply::~WebReply()
{
    if (fd >= 0)
        ::close(fd);
}

WebReply WebReply::Error(int status, const std::string& message)
{
    WebReply r = Json(formats::JsonWriter().BeginObject().Member("error", message).EndObject().Take());
    r.status = status;
    return r;
}

WebReply WebReply::Json(std::string body)
{
    WebReply r;
    r.type = "application/json";
    r.body = std::move(body);
    return r;
}

WebReply& WebReply::Header(std::string name, std::string value)
{
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

bool WebReply::Queue(MHD_Connection* connection)
{
    MHD_Response* response = nullptr;
    // The first source set wins: descriptor, table, shared bytes, then body, which may be empty.
    if (fd >= 0) {
        response = MHD_create_response_from_fd_at_offset64(length, fd, offset);
        if (response)
            fd = -1;  // the library closes it
    } else if (csv) {
        response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, kCsvBlock, &ReadCsv, csv.get(), &FreeCsv);
        if (response)
            (void)csv.release();  // the library frees it with FreeCsv
    } else if (shared) {
        // The bytes must outlive this reply, since the library may send them after it is
        // destroyed.
        auto* keep = new std::shared_ptr<const std::string>(std::move(shared));
        response = MHD_create_response_from_buffer_with_free_callback_cls(
            (*keep)->size(), const_cast<char*>((*keep)->data()), &FreeShared, keep);
        if (!response)
            delete keep;
    } else {
        auto* keep = new std::string(std::move(body));
        response =
            MHD_create_response_from_buffer_with_free_callback_cls(keep->size(), keep->data(), &FreeString, keep);
        if (!response)
            delete keep;
    }
    if (!response)
        return false;
    for (const auto& [name, value] : kEveryReply)
        MHD_add_response_header(response, name, value);
    if (!type.empty())
        MHD_add_response_header(response, "Content-Type", type.c_str());
    for (const auto& [name, value] : headers)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    bool queued = MHD_queue_response(connection, static_cast<unsigned>(status), response) == MHD_YES;
    // Drops this function's reference only; a queued response is kept by the library until it is
    // done with it.
    MHD_destroy_response(response);
    return queued;
}

}  // namespace web
