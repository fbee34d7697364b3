#include "host/web/WebServer.h"

#include "formats/JsonValue.h"
#include "formats/JsonWriter.h"
#include "host/web/AccessToken.h"
#include "host/web/ByteRange.h"
#include "host/web/ContentDisposition.h"
#include "host/web/DeviceMessage.h"
#include "host/web/FileCatalog.h"
#include "host/web/FrameWaiters.h"
#include "host/web/HeaderText.h"
#include "host/web/InputRequest.h"
#include "host/web/JacketRequest.h"
#include "host/web/ListenSocket.h"
#include "host/web/RateLimiter.h"
#include "host/web/RecordingFormats.h"
#include "host/web/RecordingUpload.h"
#include "host/web/ViewerRoster.h"
#include "host/web/WebPage.h"
#include "host/web/WebReply.h"
#include "host/web/WebRequest.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <mutex>
#include <random>
#include <thread>

namespace web {
namespace {

// A refused body up to this size is read and dropped, so that the answer
// reaches the client instead of a reset; a longer one closes the connection.
constexpr std::size_t kDrainLimit = 1024 * 1024;
// One header line, and the request line with its query.
constexpr std::size_t kMaxLine = 4096;
// What a connection needs beside the request's headers: our reply's headers
// and the library's own bookkeeping.
constexpr std::size_t kConnectionSlack = 4096;

std::string HostOf(const std::string& hostHeader)
{
    if (!hostHeader.empty() && hostHeader.front() == '[') {
        std::size_t close = hostHeader.find(']');
        return close == std::string::npos ? hostHeader : hostHeader.substr(1, close - 1);
    }
    return hostHeader.substr(0, hostHeader.find(':'));
}

// The media type alone: without parameters such as a charset after ";",
// in lower case.
std::string MediaType(const std::string& header)
{
    std::string type(TrimBlanks(std::string_view(header).substr(0, header.find(';'))));
    for (char& c : type)
        c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return type;
}

// How long the viewers may take to hear that the program ended: a page
// whose last poll failed asks again after a second, so more than that.
constexpr std::chrono::milliseconds kFarewell{2500};
// A page that has not polled for this long beyond a poll's wait is gone.
constexpr std::chrono::seconds kViewerPatience{3};

std::string UploadTooLarge(std::size_t limit)
{
    char mb[32];
    std::snprintf(mb, sizeof mb, "%.3g", double(limit) / (1024 * 1024));
    return std::string("the recording is too large: the meter takes recordings of up to ") + mb + " MB";
}

std::string MakeRunId()
{
    std::random_device device;
    std::uint64_t bits = (std::uint64_t(device()) << 32) ^ device() ^
        std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(bits));
    return buf;
}

// One request across the library's calls for it.
struct Exchange {
    bool started = false;
    bool post = false;
    std::optional<WebReply> refusal;
    std::string body;
    std::size_t received = 0;
    bool parked = false;    // a long poll waiting for a frame
    bool tellsEnd = false;  // its answer says the program has ended
    std::uint64_t after = 0;
    bool patches = false;    // it draws patches onto the frame `after` of this run
    std::string viewer;      // the page that polls, when it says
    bool uploading = false;  // a recording for \Sources
    std::unique_ptr<RecordingUpload> upload;
    std::size_t drainLimit = kDrainLimit;
};

}  // namespace

std::optional<ListenAddress> ListenAddress::Parse(std::string_view text, std::string& error)
{
    ListenAddress a;
    std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) {
        error = "--listen wants HOST:PORT, e.g. 127.0.0.1:8077";
        return std::nullopt;
    }
    std::string_view host = text.substr(0, colon), port = text.substr(colon + 1);
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') {
            error = "--listen: an IPv6 address goes in brackets, e.g. [::1]:8077";
            return std::nullopt;
        }
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string_view::npos) {
        error = "--listen: an IPv6 address goes in brackets, e.g. [::1]:8077";
        return std::nullopt;
    }
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), a.port);
    if (ec != std::errc() || end != port.data() + port.size() || a.port < 0 || a.port > 65535) {
        error = "--listen: the port must be a number from 0 to 65535";
        return std::nullopt;
    }
    a.host = std::string(host);
    return a;
}

class WebServer::Impl {
public:
    Impl(WebPorts ports, WebServerOptions options)
        : m_ports(ports),
          m_options(options),
          m_inputRate(options.inputRate),
          m_jacketRate(options.jacketRate),
          m_roster(options.frameWait + kViewerPatience)
    {
        if (m_ports.root)
            m_files = std::make_unique<FileCatalog>(*m_ports.root);
    }

    bool Start(const std::string& host, int port, const std::string& token, std::string& error);
    void Ended(const std::string& how);
    void Stop();

    WebPorts m_ports;
    WebServerOptions m_options;
    std::unique_ptr<FileCatalog> m_files;
    RateLimiter m_inputRate, m_jacketRate;
    std::unique_ptr<FrameWaiters> m_waiters;
    ViewerRoster m_roster;
    std::string m_runId;
    // Once the program has ended: how, for every viewer that asks.
    std::atomic<bool> m_ended{false};
    mutable std::mutex m_endedMutex;
    std::string m_endedHow;
    // Long polls parked and not yet answered to the end.
    std::atomic<int> m_parked{0};
    MHD_Daemon* m_daemon = nullptr;
    bool m_tokenRequired = false;
    std::string m_token;
    std::string m_host;
    int m_port = 0;

private:
    static MHD_Result OnRequest(void* cls, MHD_Connection* c, const char* url, const char* method, const char*,
                                const char* upload, std::size_t* uploadSize, void** context);
    static void OnCompleted(void* cls, MHD_Connection*, void** context, MHD_RequestTerminationCode);

    MHD_Result Handle(MHD_Connection* c, const std::string& path, const std::string& method, const char* upload,
                      std::size_t* uploadSize, Exchange& ex);
    std::optional<WebReply> Admit(MHD_Connection* c, const std::string& path, const std::string& method);
    std::optional<WebReply> Route(MHD_Connection* c, const std::string& path, const std::string& method, Exchange& ex);
    WebReply Fail(int status, const std::string& message) const;

    std::optional<WebReply> Frame(MHD_Connection* c, Exchange& ex);
    std::optional<WebReply> State(MHD_Connection* c, Exchange& ex);
    WebReply FrameReply(std::uint64_t after, Exchange& ex);
    WebReply Input(const Exchange& ex);
    WebReply Jacket(const Exchange& ex);
    WebReply Files() const;
    WebReply Sources() const;
    std::optional<WebReply> BeginUpload(MHD_Connection* c, Exchange& ex);
    WebReply Upload(Exchange& ex);
    WebReply Limits() const;
    WebReply Leave(const Exchange& ex);
    WebReply EndedReply() const;
    std::string EndedHow() const;
    WebReply Download(MHD_Connection* c) const;
    std::string StateJson() const;
};

bool WebServer::Impl::Start(const std::string& host, int port, const std::string& token, std::string& error)
{
    if (m_daemon) {
        error = "the web server is already running";
        return false;
    }
    // A token given is meant: on loopback too, as other users of the machine
    // reach loopback as well.
    m_tokenRequired = m_options.requireToken || !WebServer::IsLoopback(host) || !token.empty();
    if (m_tokenRequired) {
        if (token.empty()) {
            std::optional<std::string> made = AccessToken::Generate(error);
            if (!made)
                return false;
            m_token = *made;
        } else if (!AccessToken::Valid(token, error)) {
            return false;
        } else {
            m_token = token;
        }
    }
    int fd = ListenSocket::Open(host, port, m_port, error);
    if (fd < 0)
        return false;
    ListenSocket::RaiseDescriptorLimit(m_options.maxConnections);
    if (m_ports.frames) {
        m_waiters = std::make_unique<FrameWaiters>(*m_ports.frames, m_options.maxViewers, [](void* tag) {
            MHD_resume_connection(static_cast<MHD_Connection*>(tag));
        });
    }
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
    unsigned threads = unsigned(std::max<std::size_t>(1, m_options.threads));
    m_daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &Impl::OnRequest, this, MHD_OPTION_LISTEN_SOCKET, fd,
                                MHD_OPTION_THREAD_POOL_SIZE, threads > 1 ? threads : 0u, MHD_OPTION_CONNECTION_LIMIT,
                                unsigned(m_options.maxConnections), MHD_OPTION_PER_IP_CONNECTION_LIMIT,
                                unsigned(m_options.maxClientConnections), MHD_OPTION_CONNECTION_MEMORY_LIMIT,
                                std::size_t(m_options.maxHeaderBytes + kConnectionSlack), MHD_OPTION_CONNECTION_TIMEOUT,
                                unsigned(m_options.idleTimeout.count()), MHD_OPTION_NOTIFY_COMPLETED,
                                &Impl::OnCompleted, this, MHD_OPTION_END);
    if (!m_daemon) {
        ::close(fd);
        m_waiters.reset();
        error = "the web server on " + host + ":" + std::to_string(m_port) + " did not start";
        return false;
    }
    m_host = host;
    m_runId = MakeRunId();
    return true;
}

void WebServer::Impl::Ended(const std::string& how)
{
    {
        std::lock_guard lock(m_endedMutex);
        m_endedHow = how;
    }
    m_ended = true;
    // The waiting polls are answered now, and no new one waits.
    if (m_waiters)
        m_waiters->Stop();
}

std::string WebServer::Impl::EndedHow() const
{
    std::lock_guard lock(m_endedMutex);
    return m_endedHow;
}

void WebServer::Impl::Stop()
{
    if (!m_daemon)
        return;
    // Every waiting poll is answered and none waits any more before the
    // library takes the connections down.
    if (m_waiters)
        m_waiters->Stop();
    // After the end was told, the woken polls take their answer, and the
    // pages between two polls come back for it, before the connections are
    // closed; a page that does not come soon hears nothing.
    if (m_ended) {
        auto until = std::chrono::steady_clock::now() + kFarewell;
        while ((m_parked > 0 || m_roster.Untold() > 0) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
    m_waiters.reset();
}

MHD_Result WebServer::Impl::OnRequest(void* cls, MHD_Connection* c, const char* url, const char* method, const char*,
                                      const char* upload, std::size_t* uploadSize, void** context)
{
    auto* self = static_cast<Impl*>(cls);
    auto* ex = static_cast<Exchange*>(*context);
    if (!ex) {
        ex = new Exchange;
        *context = ex;
    }
    try {
        return self->Handle(c, url ? url : "", method ? method : "", upload, uploadSize, *ex);
    } catch (const std::exception&) {
        return self->Fail(500, "internal error").Queue(c) ? MHD_YES : MHD_NO;
    }
}

void WebServer::Impl::OnCompleted(void* cls, MHD_Connection*, void** context, MHD_RequestTerminationCode code)
{
    auto* self = static_cast<Impl*>(cls);
    auto* ex = static_cast<Exchange*>(*context);
    if (ex && ex->tellsEnd && code == MHD_REQUEST_TERMINATED_COMPLETED_OK && !ex->viewer.empty())
        self->m_roster.Told(ex->viewer);
    if (ex && ex->parked)
        --self->m_parked;
    delete ex;
    *context = nullptr;
}

// The library calls this once the headers are in, once per piece of a body
// and once more at the request's end. The request is judged before any of its body
// is kept, and answered only once the body has been read, so that a client
// that is still sending sees the answer and not a reset.
MHD_Result WebServer::Impl::Handle(MHD_Connection* c, const std::string& path, const std::string& method,
                                   const char* upload, std::size_t* uploadSize, Exchange& ex)
{
    if (!ex.started) {
        ex.started = true;
        ex.post = method == "POST";
        ex.refusal = Admit(c, path, method);
        ex.uploading = ex.post && path == "/api/sources";
        if (!ex.refusal && ex.uploading) {
            // A recording refused for its name or place, within the size
            // allowed, is read to its end as one that was taken would be.
            ex.drainLimit = std::max(kDrainLimit, m_options.maxUpload);
            ex.refusal = BeginUpload(c, ex);
        }
        if (ex.refusal && ex.post) {
            std::string length = WebRequest::Header(c, "Content-Length");
            std::uint64_t declared = 0;
            std::from_chars(length.data(), length.data() + length.size(), declared);
            if (declared > ex.drainLimit)
                return ex.refusal->Queue(c) ? MHD_YES : MHD_NO;
        }
        // Answered at the last call: an answer before it would cost the
        // connection its keep-alive.
        return MHD_YES;
    }
    if (*uploadSize > 0) {
        ex.received += *uploadSize;
        if (!ex.refusal && ex.upload) {
            std::string error;
            if (ex.upload->Size() + *uploadSize > m_options.maxUpload) {
                ex.upload.reset();
                ex.refusal = std::move(Fail(413, UploadTooLarge(m_options.maxUpload)).Header("Connection", "close"));
            } else if (!ex.upload->Write(upload, *uploadSize, error)) {
                ex.upload.reset();
                ex.refusal = Fail(507, error);
            }
        } else if (!ex.refusal) {
            if (ex.body.size() + *uploadSize > m_options.maxBody)
                ex.refusal = std::move(Fail(413, "request body too large").Header("Connection", "close"));
            else
                ex.body.append(upload, *uploadSize);
        }
        *uploadSize = 0;
        return ex.refusal && ex.received > ex.drainLimit ? MHD_NO : MHD_YES;
    }
    if (ex.parked)
        return FrameReply(ex.after, ex).Queue(c) ? MHD_YES : MHD_NO;
    if (ex.refusal)
        return ex.refusal->Queue(c) ? MHD_YES : MHD_NO;
    std::optional<WebReply> reply = Route(c, path, method, ex);
    if (!reply)
        return MHD_YES;  // parked: answered when woken
    return reply->Queue(c) ? MHD_YES : MHD_NO;
}

WebReply WebServer::Impl::Fail(int status, const std::string& message) const
{
    return WebReply::Error(status, m_ports.root ? DeviceMessage::FromHost(message, *m_ports.root) : message);
}

// Every request passes here first: the size of its headers, the Host check
// on loopback (a page of another site must not reach the meter through a
// renamed address), the token beyond it, JSON only for POSTs (a form of
// another site cannot send it without the browser asking first), the
// declared body size and the rate of actions of one client.
std::optional<WebReply> WebServer::Impl::Admit(MHD_Connection* c, const std::string& path, const std::string& method)
{
    WebRequest::Sizes headers = WebRequest::HeaderSizes(c), query = WebRequest::QuerySizes(c);
    // A client that sends too much is not kept for a next request.
    if (path.size() + query.total > kMaxLine)
        return std::move(Fail(414, "the request line is too long").Header("Connection", "close"));
    if (headers.longest > kMaxLine || headers.total > m_options.maxHeaderBytes)
        return std::move(Fail(431, "the request headers are too large").Header("Connection", "close"));
    if (method != "GET" && method != "HEAD" && method != "POST")
        return std::move(Fail(405, "method not allowed").Header("Allow", "GET, HEAD, POST"));

    if (!m_tokenRequired) {
        if (!WebServer::IsLoopback(HostOf(WebRequest::Header(c, "Host"))))
            return Fail(403, "this server answers only to a loopback address");
    } else {
        if (path == "/" && WebRequest::Param(c, "token")) {
            if (!AccessToken::Equal(*WebRequest::Param(c, "token"), m_token))
                return Fail(401, "wrong access token");
            // The token leaves the address bar at once; the cookie carries it.
            WebReply r;
            r.status = 303;
            r.Header("Set-Cookie", AccessToken::CookieFor(m_token)).Header("Location", "/");
            return r;
        }
        std::string offered = AccessToken::FromAuthorization(WebRequest::Header(c, "Authorization"));
        if (offered.empty())
            offered = AccessToken::FromCookie(WebRequest::Header(c, "Cookie"));
        if (!AccessToken::Equal(offered, m_token)) {
            if (path != "/")
                return Fail(401, offered.empty() ? "access token required" : "wrong access token");
            WebReply r;
            r.status = 401;
            r.type = "text/html; charset=utf-8";
            r.body = "<!doctype html><title>TVK-7</title><p>This meter needs its access token: open "
                     "the address with <code>?token=</code> that the program printed at start.</p>";
            return r;
        }
    }
    if (method != "POST")
        return std::nullopt;
    // Neither type can be sent by a page of another site without the
    // browser asking first, which this server never allows.
    bool upload = path == "/api/sources";
    std::string type = MediaType(WebRequest::Header(c, "Content-Type"));
    if (upload && type != "application/octet-stream")
        return Fail(415, "a recording is sent as application/octet-stream");
    if (!upload && type != "application/json")
        return Fail(415, "the body must be application/json");
    std::string length = WebRequest::Header(c, "Content-Length");
    std::uint64_t declared = 0;
    std::from_chars(length.data(), length.data() + length.size(), declared);
    if (upload && declared > m_options.maxUpload)
        return std::move(Fail(413, UploadTooLarge(m_options.maxUpload)).Header("Connection", "close"));
    if (!upload && declared > m_options.maxBody)
        return std::move(Fail(413, "request body too large").Header("Connection", "close"));
    RateLimiter* rate = path == "/api/input" ? &m_inputRate : path == "/api/jacket" || upload ? &m_jacketRate : nullptr;
    if (rate && !rate->Allow(WebRequest::ClientAddress(c)))
        return std::move(
            Fail(429, "too many requests from this address; try again in a moment").Header("Retry-After", "1"));
    return std::nullopt;
}

std::optional<WebReply> WebServer::Impl::Route(MHD_Connection* c, const std::string& path, const std::string& method,
                                               Exchange& ex)
{
    auto text = [](std::string_view body, const char* type) {
        WebReply r;
        r.type = type;
        r.body = std::string(body);
        return r;
    };
    if (method == "POST") {
        if (path == "/api/input")
            return Input(ex);
        if (path == "/api/jacket")
            return Jacket(ex);
        if (path == "/api/sources")
            return Upload(ex);
        if (path == "/api/leave")
            return Leave(ex);
        return Fail(404, "no such resource");
    }
    if (path == "/") {
        WebReply r = text(WebPage::Html(), "text/html; charset=utf-8");
        r.Header("Content-Security-Policy",
                 "default-src 'self'; img-src 'self' blob:; frame-ancestors 'none'; base-uri 'none'");
        return r;
    }
    if (path == "/page.css")
        return text(WebPage::Css(), "text/css; charset=utf-8");
    if (path == "/page.js")
        return text(WebPage::Script(), "text/javascript; charset=utf-8");
    if (path == "/favicon.svg" || path == "/favicon.ico")
        return text(WebPage::Icon(), "image/svg+xml");
    if (path == "/api/frame")
        return Frame(c, ex);
    if (path == "/api/state")
        return State(c, ex);
    if (path == "/api/files")
        return Files();
    if (path == "/api/sources")
        return Sources();
    if (path == "/api/limits")
        return Limits();
    if (path == "/api/files/download")
        return Download(c);
    return Fail(404, "no such resource");
}

// A page that names itself counts as a viewer; once the program has ended,
// the state it is sent tells it so.
std::optional<WebReply> WebServer::Impl::State(MHD_Connection* c, Exchange& ex)
{
    if (std::optional<std::string> viewer = WebRequest::Param(c, "viewer")) {
        if (!ViewerRoster::ValidId(*viewer))
            return Fail(400, "\"viewer\" must be 1 to 64 letters, digits, \"-\" or \"_\"");
        m_roster.Seen(*viewer);
        ex.viewer = *viewer;
    }
    ex.tellsEnd = m_ended;
    return WebReply::Json(StateJson());
}

// A long poll: the newest frame at once when the viewer has not seen it,
// else parked until one comes or the wait is over (204).
std::optional<WebReply> WebServer::Impl::Frame(MHD_Connection* c, Exchange& ex)
{
    if (!m_ports.frames || !m_waiters)
        return Fail(503, "no screen");
    // Frames keep coming while a viewer polls, and a little beyond.
    m_ports.frames->Want(m_options.frameWait + kViewerPatience);
    if (std::optional<std::string> viewer = WebRequest::Param(c, "viewer")) {
        if (!ViewerRoster::ValidId(*viewer))
            return Fail(400, "\"viewer\" must be 1 to 64 letters, digits, \"-\" or \"_\"");
        m_roster.Seen(*viewer);
        ex.viewer = *viewer;
    }
    std::uint64_t after = 0;
    if (std::optional<std::string> text = WebRequest::Param(c, "after")) {
        auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), after);
        if (text->empty() || ec != std::errc() || end != text->data() + text->size())
            return Fail(400, "\"after\" must be a frame number");
    }
    // A patch only fits the frame it was made from, in this run.
    ex.patches = WebRequest::Param(c, "patch") == "1" && WebRequest::Param(c, "run") == m_runId;
    web::Frame f = m_ports.frames->Newest();
    // A viewer ahead of us saw an earlier run of the program: it gets the
    // newest frame instead of waiting for a number that may never come.
    if (after > f.number)
        after = 0;
    if (f.number > after || m_ended || m_options.frameWait <= std::chrono::milliseconds::zero())
        return FrameReply(after, ex);
    switch (m_waiters->Add(c, after, FrameWaiters::Clock::now() + m_options.frameWait)) {
    case FrameWaiters::Park::Full:
        return std::move(Fail(503,
                              "too many viewers: " + std::to_string(m_options.maxViewers) +
                                  " wait for frames already; try again later")
                             .Header("Retry-After", "2"));
    case FrameWaiters::Park::Stopping:
        return FrameReply(after, ex);
    case FrameWaiters::Park::Waiting:
        break;
    }
    ex.parked = true;
    ex.after = after;
    ++m_parked;
    MHD_suspend_connection(c);
    return std::nullopt;
}

WebReply WebServer::Impl::FrameReply(std::uint64_t after, Exchange& ex)
{
    if (m_ended) {
        // The page counts as told once the reply has gone out whole.
        ex.tellsEnd = true;
        return EndedReply();
    }
    web::Frame f = m_ports.frames->Newest();
    WebReply r;
    r.Header("X-Run", m_runId);
    const bool patch = ex.patches && f.patch && f.patch->png && after + 1 == f.number;
    // One picture shared by every viewer: the patch, or the whole screen.
    r.shared = f.number <= after || !f.picture ? nullptr : patch ? f.patch->png : f.picture->Png();
    if (!r.shared) {
        r.status = 204;
        return r;
    }
    r.type = "image/png";
    r.Header("X-Frame", std::to_string(f.number));
    if (patch)
        r.Header("X-Patch", std::to_string(f.patch->x) + "," + std::to_string(f.patch->width) + ";" + f.patch->bands);
    return r;
}

WebReply WebServer::Impl::Input(const Exchange& ex)
{
    std::string error;
    std::optional<InputEvent> e = InputRequest::Parse(ex.body, error);
    if (!e)
        return Fail(400, error);
    if (!m_ports.input)
        return Fail(503, "no input");
    m_ports.input->Post(*e);
    WebReply r;
    r.status = 204;
    return r;
}

std::string WebServer::Impl::StateJson() const
{
    formats::JsonWriter j;
    j.BeginObject();
    if (m_ports.jacket) {
        JacketState s = m_ports.jacket->State();
        std::string shown = m_ports.root ? JacketRequest::ShownSource(s.source, *m_ports.root) : s.source;
        j.Key("jacket").BeginObject().Member("attached", s.attached).Member("source", shown).EndObject();
    }
    if (m_ports.meter) {
        MeterState m = m_ports.meter->Read();
        j.Member("running", m.running).Member("panel", m.panelUp);
        if (m.measured) {
            // Tenths of a dB, as the meter shows its levels.
            auto level = [&j](const char* key, float v) {
                j.Key(key);
                if (std::isfinite(v)) {
                    char tenths[32];
                    std::snprintf(tenths, sizeof tenths, "%.1f", double(v));
                    j.Raw(tenths);
                } else {
                    j.Null();
                }
            };
            level("level", m.level);
            j.Member("over", m.overSeen).Member("under", m.underSeen).Member("test", m.testNumber);
            if (m.interval) {
                j.Key("interval").BeginObject();
                level("LAFmax", m.interval->LAFmax);
                level("LASmax", m.interval->LASmax);
                level("LAFmin", m.interval->LAFmin);
                level("LCpeak", m.interval->LCpeak);
                level("LZpeak", m.interval->LZpeak);
                j.EndObject();
            }
        }
    }
    j.Member("viewers", m_roster.Count()).Member("run", m_runId);
    if (m_ended)
        j.Member("ended", EndedHow());
    std::uint64_t frame = m_ports.frames ? m_ports.frames->Newest().number : 0;
    return j.Member("frame", frame).EndObject().Take();
}

WebReply WebServer::Impl::Jacket(const Exchange& ex)
{
    std::string error;
    std::optional<JacketRequest> r = JacketRequest::Parse(ex.body, error);
    if (!r)
        return Fail(400, error);
    if (!m_ports.jacket || !m_files)
        return Fail(503, "no jacket");
    bool ok = false;
    int failure = 409;
    switch (r->action) {
    case JacketRequest::Action::Attach:
        ok = m_ports.jacket->Attach(error);
        break;
    case JacketRequest::Action::Detach:
        ok = m_ports.jacket->Detach(error);
        break;
    case JacketRequest::Action::CodecLoss:
        ok = m_ports.jacket->LoseCodec(error);
        break;
    case JacketRequest::Action::Source: {
        failure = 400;
        std::optional<std::string> form = JacketRequest::ResolveSource(r->source, *m_files, error);
        ok = form && m_ports.jacket->SetSource(*form, error);
        break;
    }
    }
    if (!ok) {
        std::string shown = error.empty() ? "the jacket refused" : error;
        return WebReply::Error(failure, m_ports.root ? DeviceMessage::ForPage(shown, *m_ports.root) : shown);
    }
    return WebReply::Json(StateJson());
}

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
    if (!RecordingFormats::CheckName(name, error))
        return Fail(400, error);
    std::optional<std::filesystem::path> folder = m_files->SourcesFolder(error);
    if (!folder)
        return Fail(500, error);
    // The device's own rules for names (devices, streams) hold as well.
    std::optional<std::filesystem::path> target =
        m_ports.root->ToHost(std::string(FileCatalog::kSourcesFolder) + "\\" + name, &error);
    if (!target || target->parent_path() != *folder)
        return Fail(400, "\"" + name + "\" is not a name a recording can have");
    RecordingUpload::Failure failure;
    ex.upload = RecordingUpload::Begin(*folder, name, error, failure);
    if (!ex.upload)
        return Fail(failure == RecordingUpload::Failure::Exists ? 409 : 507, error);
    return std::nullopt;
}

WebReply WebServer::Impl::Upload(Exchange& ex)
{
    if (!ex.upload)
        return Fail(500, "the recording could not be stored");
    std::string error;
    RecordingUpload::Failure failure;
    if (!ex.upload->Commit(error, failure)) {
        ex.upload.reset();
        int status = failure == RecordingUpload::Failure::Exists ? 409
            : failure == RecordingUpload::Failure::Unplayable    ? 422
                                                                 : 507;
        return Fail(status, error);
    }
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

// {"viewer": ID}: the page is being closed, and counts no more.
WebReply WebServer::Impl::Leave(const Exchange& ex)
{
    std::string error;
    std::optional<formats::JsonValue> doc = formats::JsonValue::ParseObject(ex.body, error);
    if (!doc || !doc->OnlyMembers({"viewer"}, error))
        return Fail(400, error);
    const formats::JsonValue* viewer = doc->Find("viewer");
    if (!viewer || viewer->type() != formats::JsonValue::Type::String || !ViewerRoster::ValidId(viewer->AsString()))
        return Fail(400, "\"viewer\" must be 1 to 64 letters, digits, \"-\" or \"_\"");
    m_roster.Left(viewer->AsString());
    WebReply r;
    r.status = 204;
    return r;
}

WebReply WebServer::Impl::Limits() const
{
    formats::JsonWriter j;
    j.BeginObject();
    JacketRequest::WriteLimits(j);
    j.Key("upload").BeginObject().Member("maxBytes", m_options.maxUpload).Member("folder", FileCatalog::kSourcesFolder);
    j.Key("formats").BeginArray();
    for (const std::string& ext : RecordingFormats::Extensions())
        j.String(ext);
    j.EndArray().EndObject();
    return WebReply::Json(j.EndObject().Take());
}

WebReply WebServer::Impl::EndedReply() const
{
    formats::JsonWriter j;
    j.BeginObject().Member("error", "the meter program has ended").Member("ended", EndedHow());
    WebReply r = WebReply::Json(j.EndObject().Take());
    r.status = 503;
    r.Header("X-Run", m_runId);
    return r;
}

WebReply WebServer::Impl::Download(MHD_Connection* c) const
{
    if (!m_files)
        return Fail(503, "no device root");
    std::string format = WebRequest::Param(c, "format").value_or("tvk");
    if (format != "tvk" && format != "csv")
        return Fail(400, "\"format\" must be tvk or csv");
    std::string error;
    std::optional<std::filesystem::path> host = m_files->Measurement(WebRequest::Param(c, "path").value_or(""), error);
    if (!host)
        return Fail(404, error);
    std::string name = host->stem().string();
    if (format == "tvk") {
        WebReply r;
        r.fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (r.fd < 0 || ::fstat(r.fd, &st) != 0 || !S_ISREG(st.st_mode))
            return Fail(404, "the file cannot be read");
        std::uint64_t size = std::uint64_t(st.st_size);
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
            r.Header("Content-Range",
                     "bytes " + std::to_string(range.first) + "-" + std::to_string(range.first + range.length - 1) +
                         "/" + std::to_string(size));
        }
        r.type = "application/octet-stream";
        r.Header("Accept-Ranges", "bytes").Header("Content-Disposition", ContentDisposition::Attachment(name + ".tvk"));
        return r;
    }
    std::optional<MeasurementCsvStream::Damage> damage;
    WebReply r;
    r.csv = MeasurementCsvStream::Open(*host, error, damage);
    if (damage) {
        // Half a table passed off as the whole file would mislead; the .tvk
        // itself is still there to be fetched and checked.
        return Fail(422,
                    "the file is damaged at offset " + std::to_string(damage->offset) + ": " + damage->what +
                        "; download it as .tvk to check it");
    }
    if (!r.csv)
        return Fail(404, error);
    r.type = "text/csv; charset=utf-8";
    r.Header("Content-Disposition", ContentDisposition::Attachment(name + ".csv"));
    return r;
}

WebServer::WebServer(WebPorts ports, WebServerOptions options) : m_impl(std::make_unique<Impl>(ports, options)) {}

WebServer::~WebServer() { Stop(); }

bool WebServer::Start(const std::string& host, int port, const std::string& token, std::string& error)
{
    return m_impl->Start(host, port, token, error);
}

void WebServer::Ended(const std::string& how) { m_impl->Ended(how); }

void WebServer::Stop() { m_impl->Stop(); }

int WebServer::Port() const { return m_impl->m_port; }

std::size_t WebServer::Viewers() const { return m_impl->m_waiters ? m_impl->m_waiters->Count() : 0; }

std::size_t WebServer::Pages() const { return m_impl->m_roster.Count(); }

const std::string& WebServer::RunId() const { return m_impl->m_runId; }

bool WebServer::TokenRequired() const { return m_impl->m_tokenRequired; }

const std::string& WebServer::Token() const { return m_impl->m_token; }

std::string WebServer::Url() const
{
    std::string host = m_impl->m_host.find(':') != std::string::npos ? "[" + m_impl->m_host + "]" : m_impl->m_host;
    std::string url = "http://" + host + ":" + std::to_string(m_impl->m_port) + "/";
    return m_impl->m_tokenRequired ? url + "?token=" + m_impl->m_token : url;
}

bool WebServer::IsLoopback(const std::string& host)
{
    if (host == "localhost")
        return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6))
            return true;
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    return false;
}

}  // namespace web
