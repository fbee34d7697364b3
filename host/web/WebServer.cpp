#include "host/web/WebServer.h"

#include "app/files/MeasurementReader.h"
#include "app/formats/JsonWriter.h"
#include "app/formats/MeasurementFormats.h"
#include "host/web/AccessToken.h"
#include "host/web/FileCatalog.h"
#include "host/web/InputRequest.h"
#include "host/web/JacketRequest.h"
#include "host/web/WebPage.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"

#include <httplib.h>

#include <arpa/inet.h>

#include <atomic>
#include <charconv>
#include <fstream>
#include <thread>

namespace web {
namespace {

constexpr std::chrono::milliseconds kWaitSlice{100};

void Error(httplib::Response& res, int status, const std::string& message)
{
    res.status = status;
    res.set_content(formats::JsonWriter().BeginObject().Member("error", message).EndObject().Take(),
                    "application/json");
}

// A name for Content-Disposition that cannot break the header.
std::string SafeFileName(const std::string& name)
{
    std::string out;
    for (char c : name) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
            c == '-' || c == '_' || c == ' ';
        out += plain ? c : '_';
    }
    return out.empty() ? "file" : out;
}

std::string HostOf(const std::string& hostHeader)
{
    if (!hostHeader.empty() && hostHeader.front() == '[') {
        std::size_t close = hostHeader.find(']');
        return close == std::string::npos ? hostHeader : hostHeader.substr(1, close - 1);
    }
    return hostHeader.substr(0, hostHeader.find(':'));
}

bool JsonBody(const httplib::Request& req)
{
    std::string type = req.get_header_value("Content-Type");
    return type.rfind("application/json", 0) == 0;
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

class WebServer::Impl {
public:
    Impl(WebPorts ports, WebServerOptions options) : m_ports(ports), m_options(options)
    {
        if (m_ports.root)
            m_files = std::make_unique<FileCatalog>(*m_ports.root);
    }

    bool Start(const std::string& host, int port, const std::string& token, std::string& error);
    void Stop();

    WebPorts m_ports;
    WebServerOptions m_options;
    std::unique_ptr<FileCatalog> m_files;
    httplib::Server m_server;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_loopEnded{false};
    bool m_running = false;
    bool m_tokenRequired = false;
    std::string m_token;
    std::string m_host;
    int m_port = 0;

private:
    void Routes();
    httplib::Server::HandlerResponse Admit(const httplib::Request& req, httplib::Response& res);
    void Frame(const httplib::Request& req, httplib::Response& res);
    void Input(const httplib::Request& req, httplib::Response& res);
    void State(httplib::Response& res);
    void Jacket(const httplib::Request& req, httplib::Response& res);
    void Files(httplib::Response& res);
    void Sources(httplib::Response& res);
    void Download(const httplib::Request& req, httplib::Response& res);
    std::string StateJson() const;
};

bool WebServer::Impl::Start(const std::string& host, int port, const std::string& token, std::string& error)
{
    if (m_running) {
        error = "the web server is already running";
        return false;
    }
    m_tokenRequired = m_options.requireToken || !WebServer::IsLoopback(host);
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
    Routes();
    std::size_t threads = m_options.threads;
    m_server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    m_server.set_payload_max_length(m_options.maxBody);
    m_server.set_keep_alive_max_count(1000);
    m_server.set_tcp_nodelay(true);
    // The library's default also sets SO_REUSEPORT, which would let a second
    // program share the port and take half of the requests.
    m_server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });

    if (port == 0) {
        m_port = m_server.bind_to_any_port(host);
    } else {
        m_port = m_server.bind_to_port(host, port) ? port : -1;
    }
    if (m_port <= 0) {
        error = "cannot listen on " + host + ":" + std::to_string(port) + " (address in use or not local)";
        return false;
    }
    m_host = host;
    m_stopping = false;
    m_loopEnded = false;
    m_thread = std::thread([this] {
        m_server.listen_after_bind();
        m_loopEnded = true;
    });
    // A stop before the loop has started would be lost and the join would
    // never return, so Start returns only once the loop runs, or says why not.
    constexpr int kStartWaitMs = 5000;
    for (int i = 0; i < kStartWaitMs && !m_server.is_running() && !m_loopEnded; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!m_server.is_running()) {
        error = m_loopEnded ? "the web server on " + host + ":" + std::to_string(m_port) + " ended as it started"
                            : "the web server on " + host + ":" + std::to_string(m_port) + " did not start within " +
                std::to_string(kStartWaitMs / 1000) + " s";
        // A loop that starts late still ends: stop it as soon as it runs.
        while (!m_loopEnded) {
            m_server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_thread.join();
        return false;
    }
    m_running = true;
    return true;
}

void WebServer::Impl::Stop()
{
    if (!m_running)
        return;
    m_stopping = true;
    m_server.stop();
    if (m_thread.joinable())
        m_thread.join();
    m_running = false;
}

void WebServer::Impl::Routes()
{
    m_server.set_pre_routing_handler(
        [this](const httplib::Request& req, httplib::Response& res) { return Admit(req, res); });
    m_server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) { Error(res, 500, "internal error"); });
    m_server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty())
            return;
        if (res.status == 413)
            Error(res, 413, "request body too large");
        else if (res.status == 404)
            Error(res, 404, "no such resource");
        else if (res.status >= 400)
            Error(res, res.status, "bad request");
    });
    m_server.set_default_headers(
        {{"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "no-store"}, {"Referrer-Policy", "no-referrer"}});

    m_server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Security-Policy",
                       "default-src 'self'; img-src 'self' blob:; frame-ancestors 'none'; base-uri 'none'");
        res.set_content(std::string(WebPage::Html()), "text/html; charset=utf-8");
    });
    m_server.Get("/page.css", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(WebPage::Css()), "text/css; charset=utf-8");
    });
    m_server.Get("/page.js", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(WebPage::Script()), "text/javascript; charset=utf-8");
    });
    m_server.Get("/api/frame", [this](const httplib::Request& req, httplib::Response& res) { Frame(req, res); });
    m_server.Post("/api/input", [this](const httplib::Request& req, httplib::Response& res) { Input(req, res); });
    m_server.Get("/api/state", [this](const httplib::Request&, httplib::Response& res) { State(res); });
    m_server.Post("/api/jacket", [this](const httplib::Request& req, httplib::Response& res) { Jacket(req, res); });
    m_server.Get("/api/files", [this](const httplib::Request&, httplib::Response& res) { Files(res); });
    m_server.Get("/api/sources", [this](const httplib::Request&, httplib::Response& res) { Sources(res); });
    m_server.Get("/api/files/download",
                 [this](const httplib::Request& req, httplib::Response& res) { Download(req, res); });
}

// Every request passes here first: the Host check on loopback (a page of
// another site must not reach the meter through a renamed address), the
// token beyond it, and JSON only for POSTs (a form of another site cannot
// send it without the browser asking first).
httplib::Server::HandlerResponse WebServer::Impl::Admit(const httplib::Request& req, httplib::Response& res)
{
    using R = httplib::Server::HandlerResponse;
    if (!m_tokenRequired) {
        std::string host = HostOf(req.get_header_value("Host"));
        if (!WebServer::IsLoopback(host)) {
            Error(res, 403, "this server answers only to a loopback address");
            return R::Handled;
        }
    } else {
        if (req.path == "/" && req.has_param("token")) {
            if (!AccessToken::Equal(req.get_param_value("token"), m_token)) {
                Error(res, 401, "wrong access token");
                return R::Handled;
            }
            // The token leaves the address bar at once; the cookie carries it.
            res.set_header("Set-Cookie", AccessToken::CookieFor(m_token));
            res.set_redirect("/", 303);
            return R::Handled;
        }
        std::string offered = AccessToken::FromAuthorization(req.get_header_value("Authorization"));
        if (offered.empty())
            offered = AccessToken::FromCookie(req.get_header_value("Cookie"));
        if (!AccessToken::Equal(offered, m_token)) {
            if (req.path == "/") {
                res.status = 401;
                res.set_content("<!doctype html><title>TVK-7</title><p>This meter needs its access token: open "
                                "the address with <code>?token=</code> that the program printed at start.</p>",
                                "text/html; charset=utf-8");
            } else {
                Error(res, 401, offered.empty() ? "access token required" : "wrong access token");
            }
            return R::Handled;
        }
    }
    if (req.method == "POST" && !JsonBody(req)) {
        Error(res, 415, "the body must be application/json");
        return R::Handled;
    }
    return R::Unhandled;
}

void WebServer::Impl::Frame(const httplib::Request& req, httplib::Response& res)
{
    if (!m_ports.frames) {
        Error(res, 503, "no screen");
        return;
    }
    std::uint64_t after = 0;
    if (req.has_param("after")) {
        std::string text = req.get_param_value("after");
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), after);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
            Error(res, 400, "\"after\" must be a frame number");
            return;
        }
    }
    web::Frame f = m_ports.frames->Newest();
    // A viewer ahead of us saw an earlier run of the program: it gets the
    // newest frame instead of waiting for a number that may never come.
    if (after > f.number)
        after = 0;
    auto deadline = std::chrono::steady_clock::now() + m_options.frameWait;
    while (f.number <= after && !m_stopping) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds::zero())
            break;
        f = m_ports.frames->WaitNewer(after, std::min(left, kWaitSlice));
    }
    if (f.number <= after || !f.png) {
        res.status = 204;
        return;
    }
    res.set_header("X-Frame", std::to_string(f.number));
    // The shared picture is copied once per viewer by the library.
    res.set_content(*f.png, "image/png");
}

void WebServer::Impl::Input(const httplib::Request& req, httplib::Response& res)
{
    std::string error;
    std::optional<InputEvent> e = InputRequest::Parse(req.body, error);
    if (!e) {
        Error(res, 400, error);
        return;
    }
    if (!m_ports.input) {
        Error(res, 503, "no input");
        return;
    }
    m_ports.input->Post(*e);
    res.status = 204;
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
    }
    std::uint64_t frame = m_ports.frames ? m_ports.frames->Newest().number : 0;
    return j.Member("frame", frame).EndObject().Take();
}

void WebServer::Impl::State(httplib::Response& res) { res.set_content(StateJson(), "application/json"); }

void WebServer::Impl::Jacket(const httplib::Request& req, httplib::Response& res)
{
    std::string error;
    std::optional<JacketRequest> r = JacketRequest::Parse(req.body, error);
    if (!r) {
        Error(res, 400, error);
        return;
    }
    if (!m_ports.jacket || !m_files) {
        Error(res, 503, "no jacket");
        return;
    }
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
        Error(res, failure, error.empty() ? "the jacket refused" : error);
        return;
    }
    res.set_content(StateJson(), "application/json");
}

void WebServer::Impl::Files(httplib::Response& res)
{
    if (!m_files) {
        Error(res, 503, "no device root");
        return;
    }
    res.set_content(FileCatalog::ToJson(m_files->Measurements()), "application/json");
}

void WebServer::Impl::Sources(httplib::Response& res)
{
    if (!m_files) {
        Error(res, 503, "no device root");
        return;
    }
    res.set_content(FileCatalog::ToJson(m_files->Sources()), "application/json");
}

void WebServer::Impl::Download(const httplib::Request& req, httplib::Response& res)
{
    if (!m_files) {
        Error(res, 503, "no device root");
        return;
    }
    std::string format = req.has_param("format") ? req.get_param_value("format") : "tvk";
    if (format != "tvk" && format != "csv") {
        Error(res, 400, "\"format\" must be tvk or csv");
        return;
    }
    std::string error;
    std::optional<std::filesystem::path> host =
        m_files->Measurement(req.has_param("path") ? req.get_param_value("path") : std::string(), error);
    if (!host) {
        Error(res, 404, error);
        return;
    }
    std::string name = SafeFileName(host->stem().string());
    if (format == "tvk") {
        auto in = std::make_shared<std::ifstream>(*host, std::ios::binary);
        std::error_code ec;
        std::uintmax_t size = std::filesystem::file_size(*host, ec);
        if (!*in || ec) {
            Error(res, 404, "the file cannot be read");
            return;
        }
        res.set_header("Content-Disposition", "attachment; filename=\"" + name + ".tvk\"");
        res.set_content_provider(static_cast<std::size_t>(size), "application/octet-stream",
                                 [in](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     char buf[64 * 1024];
                                     in->seekg(static_cast<std::streamoff>(offset));
                                     in->read(buf, static_cast<std::streamsize>(std::min(length, sizeof buf)));
                                     std::streamsize got = in->gcount();
                                     // A file cut short while sending ends the response early.
                                     return got > 0 && sink.write(buf, static_cast<std::size_t>(got));
                                 });
        return;
    }
    CFile file;
    if (!file.OpenHost(*host, CFile::modeRead)) {
        Error(res, 404, "the file cannot be read");
        return;
    }
    MeasurementFile m;
    {
        CArchive ar(file, CArchive::load);
        m = ReadMeasurementFile(ar);
    }
    if (!m.error.empty()) {
        // Half a table passed off as the whole file would mislead; the .tvk
        // itself is still there to be fetched and checked.
        Error(res, 422,
              "the file is damaged at offset " + std::to_string(m.errorOffset) + ": " + m.error +
                  "; download it as .tvk to check it");
        return;
    }
    res.set_header("Content-Disposition", "attachment; filename=\"" + name + ".csv\"");
    res.set_content(formats::MeasurementCsv(m), "text/csv; charset=utf-8");
}

WebServer::WebServer(WebPorts ports, WebServerOptions options) : m_impl(std::make_unique<Impl>(ports, options)) {}

WebServer::~WebServer() { Stop(); }

bool WebServer::Start(const std::string& host, int port, const std::string& token, std::string& error)
{
    return m_impl->Start(host, port, token, error);
}

void WebServer::Stop() { m_impl->Stop(); }

int WebServer::Port() const { return m_impl->m_port; }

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
