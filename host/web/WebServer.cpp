#include "host/web/WebServer.h"

#include "host/web/AccessToken.h"
#include "host/web/DeviceMessage.h"
#include "host/web/HistoryRoutes.h"
#include "host/web/ListenSocket.h"
#include "host/web/WebPage.h"
#include "host/web/WebRequest.h"
#include "host/web/WebServerImpl.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <mutex>
#include <random>
#include <thread>

namespace web {
namespace {

// What a connection needs beside the request's headers: our reply's headers
// and the library's own bookkeeping.
constexpr std::size_t kConnectionSlack = 4096;

// Connections the library takes beyond the limit, so that the roster can
// cut an idle one to make room for a newcomer rather than the library
// refusing it.
constexpr unsigned kSpareConnections = 64;

// How often the roster looks for connections past their deadline.
constexpr std::chrono::milliseconds kDeadlineCheck{250};

// How long the viewers may take to hear that the program ended: a page
// whose last poll failed asks again after a second, so more than that.
constexpr std::chrono::milliseconds kFarewell{2500};

std::string MakeRunId()
{
    std::random_device device;
    std::uint64_t bits = (std::uint64_t(device()) << 32) ^ device() ^
        std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(bits));
    return buf;
}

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
        FrameWaiters::Limits viewers{m_options.maxViewers, m_options.maxAllViewers};
        m_waiters = std::make_unique<FrameWaiters>(
            *m_ports.frames, viewers, [](void* tag) { MHD_resume_connection(static_cast<MHD_Connection*>(tag)); });
    }
    // Set before the daemon's threads start: a request may come at once.
    m_host = host;
    m_runId = MakeRunId();
    ConnectionRoster::Limits shares;
    shares.perAddress = m_options.maxClientConnections;
    shares.total = m_options.maxConnections;
    shares.requestTime = m_options.requestTimeout;
    m_connections = std::make_unique<ConnectionRoster>(shares, ConnectionRoster::System());
    m_history = std::make_shared<HistoryRoutes>(
        m_ports, m_files.get(), [this](int status, const std::string& message) { return Fail(status, message); });
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
    unsigned threads = unsigned(std::max<std::size_t>(1, m_options.threads));
    m_daemon = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &Impl::OnRequest, this, MHD_OPTION_LISTEN_SOCKET, fd, MHD_OPTION_THREAD_POOL_SIZE,
        threads > 1 ? threads : 0u, MHD_OPTION_CONNECTION_LIMIT, unsigned(m_options.maxConnections) + kSpareConnections,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, std::size_t(m_options.maxHeaderBytes + kConnectionSlack),
        MHD_OPTION_CONNECTION_TIMEOUT, unsigned(m_options.idleTimeout.count()), MHD_OPTION_NOTIFY_COMPLETED,
        &Impl::OnCompleted, this, MHD_OPTION_NOTIFY_CONNECTION, &Impl::OnConnection, this, MHD_OPTION_END);
    if (!m_daemon) {
        ::close(fd);
        m_waiters.reset();
        m_connections.reset();
        m_history.reset();
        error = "the web server on " + host + ":" + std::to_string(m_port) + " did not start";
        return false;
    }
    m_connections->Start(kDeadlineCheck);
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
    m_history->Stop();
    // After the end was told, the woken polls take their answer, and the
    // pages between two polls come back for it, before the connections are
    // closed; a page that does not come soon hears nothing.
    if (m_ended) {
        auto until = std::chrono::steady_clock::now() + kFarewell;
        while ((m_parked > 0 || m_roster.Untold() > 0) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // No more cuts; the library tells the roster of every close as it stops.
    m_connections->Stop();
    MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
    m_waiters.reset();
    m_connections.reset();
    m_history.reset();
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

void WebServer::Impl::OnConnection(void* cls, MHD_Connection* c, void**, MHD_ConnectionNotificationCode code)
{
    auto* self = static_cast<Impl*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
        self->m_connections->Closed(c);
        return;
    }
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (info)
        self->m_connections->Opened(c, info->connect_fd, WebRequest::ClientAddress(c));
}

void WebServer::Impl::OnCompleted(void* cls, MHD_Connection* c, void** context, MHD_RequestTerminationCode code)
{
    auto* self = static_cast<Impl*>(cls);
    self->m_connections->Idle(c);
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
        // After the admission, which may have seen the token.
        if (!m_connections->Busy(c) && !ex.refusal) {
            ex.refusal = std::move(Fail(503, "too many requests in progress from this address; try again later")
                                       .Header("Retry-After", "1")
                                       .Header("Connection", "close"));
        }
        ex.uploading = ex.post && path == "/api/sources";
        if (!ex.refusal && ex.uploading) {
            // A recording refused for its name or place, within the size
            // allowed, is read to its end as one that was taken would be;
            // one sent in chunks, whose size is told only by its end, is
            // read as far again past the limit, so that a file somewhat too
            // large gets its 413 rather than a reset.
            ex.drainLimit = std::max(kDrainLimit, 2 * m_options.maxUpload);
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

std::optional<WebReply> WebServer::Impl::Route(MHD_Connection* c, const std::string& path, const std::string& method,
                                               Exchange& ex)
{
    auto text = [](std::string_view body, const char* type) {
        WebReply r;
        r.type = type;
        r.body = std::string(body);
        return r;
    };
    if (HistoryRoutes::Handles(path))
        return m_history->Route(c, path, method, ex);
    if (method == "POST") {
        if (path == "/api/input")
            return Input(ex);
        if (path == "/api/jacket")
            return Jacket(ex);
        if (path == "/api/sources")
            return Upload(ex);
        if (path == "/api/leave")
            return Leave(ex);
        if (path == "/api/dosimeters")
            return Dosimeters(ex);
        if (path == "/api/files/link")
            return DownloadLink(ex);
        if (path == "/api/calibration/check")
            return CalibrationCheck(ex);
        if (path == "/api/triggers")
            return SetTriggers(ex);
        return Fail(404, "no such resource");
    }
    if (std::optional<WebPage::File> file = WebPage::Find(path)) {
        WebReply r = text(file->body, file->type);
        // An event's clip plays from a blob the page fetched with the token.
        if (path == "/")
            r.Header("Content-Security-Policy",
                     "default-src 'self'; img-src 'self' blob:; media-src 'self' blob:; "
                     "frame-ancestors 'none'; base-uri 'none'");
        return r;
    }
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
    if (path == "/api/calibration")
        return Calibration();
    if (path == "/api/report")
        return Report(c, ex);
    if (path == "/api/events")
        return Events(c);
    if (path == "/api/events/clip")
        return EventClip(c);
    if (path == "/api/triggers")
        return Triggers();
    return Fail(404, "no such resource");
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

std::size_t WebServer::Connections() const { return m_impl->m_connections ? m_impl->m_connections->Count() : 0; }

std::size_t WebServer::Viewers() const { return m_impl->m_waiters ? m_impl->m_waiters->Count() : 0; }

std::size_t WebServer::Pages() const { return m_impl->m_roster.Count(); }

std::uint64_t WebServer::InputRefused() const { return m_impl->m_inputRefused; }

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
