#include "host/web/AccessToken.h"
#include "host/web/HeaderText.h"
#include "host/web/WebPage.h"
#include "host/web/WebRequest.h"
#include "host/web/WebServerImpl.h"

#include <charconv>
#include <cstdio>

namespace web {
namespace {

// One header line, and the request line with its query.
constexpr std::size_t kMaxLine = 4096;

// The host of a Host header, "NAME", "NAME:PORT", "[V6]" or "[V6]:PORT";
// empty for anything else, so that nothing after the name can pass for
// the port.
std::string HostOf(const std::string& hostHeader)
{
    std::string host = hostHeader, rest;
    if (!host.empty() && host.front() == '[') {
        std::size_t close = host.find(']');
        if (close == std::string::npos)
            return {};
        rest = host.substr(close + 1);
        host = host.substr(1, close - 1);
    } else if (std::size_t colon = host.find(':'); colon != std::string::npos) {
        rest = host.substr(colon);
        host.resize(colon);
    }
    if (rest.empty())
        return host;
    std::string_view port = std::string_view(rest).substr(1);
    unsigned number = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
    bool valid = rest[0] == ':' && !port.empty() && port.size() <= 5 && ec == std::errc() &&
        end == port.data() + port.size() && number <= 65535;
    return valid ? host : std::string();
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

// The page's own files, the same for every viewer: its scripts load
// through <script> and <link>, which carry no token.
bool IsPage(const std::string& path) { return WebPage::Find(path).has_value(); }

}  // namespace

std::string UploadTooLarge(std::size_t limit)
{
    char mb[32];
    std::snprintf(mb, sizeof mb, "%.3g", double(limit) / (1024 * 1024));
    return std::string("the recording is too large: the meter takes recordings of up to ") + mb + " MB";
}

// Every request passes here first: the size of its headers, the Host check
// on loopback (a page of another site must not reach the meter through a
// renamed address), the token beyond it (for everything but the page's own
// files, which hold no secret: the page takes the token from its address
// and sends it with every request), JSON only for POSTs (a form of
// another site cannot send it without the browser asking first), the
// declared body size and the rate of actions of one client.
// A download's short-lived link stands for the token, for its file alone.
bool WebServer::Impl::HasTicket(MHD_Connection* c, const std::string& path) const
{
    std::optional<std::string> ticket = WebRequest::Param(c, "ticket");
    return path == "/api/files/download" && ticket &&
        m_tickets.Valid(*ticket, WebRequest::Param(c, "path").value_or(""),
                        WebRequest::Param(c, "format").value_or("tvk"));
}

std::optional<WebReply> WebServer::Impl::Admit(MHD_Connection* c, const std::string& path, const std::string& method)
{
    WebRequest::Sizes headers = WebRequest::HeaderSizes(c), query = WebRequest::QuerySizes(c);
    // A client that sends too much is not kept for a next request.
    if (path.size() + query.total > kMaxLine)
        return std::move(Fail(414, "the request line is too long").Header("Connection", "close"));
    if (headers.longest > kMaxLine || headers.total > m_options.maxHeaderBytes)
        return std::move(Fail(431, "the request headers are too large").Header("Connection", "close"));
    // DELETE takes a span out; like a JSON POST, no page of another site
    // can send it without the browser asking first.
    if (method != "GET" && method != "HEAD" && method != "POST" && !(method == "DELETE" && path == "/api/excluded"))
        return std::move(Fail(405, "method not allowed").Header("Allow", "GET, HEAD, POST"));
    // Two could name two hosts, and a proxy and the server read different ones.
    if (WebRequest::HeaderCount(c, "Host") > 1)
        return std::move(Fail(400, "a request names its host once").Header("Connection", "close"));

    if (!m_tokenRequired) {
        if (!WebServer::IsLoopback(HostOf(WebRequest::Header(c, "Host"))))
            return Fail(403, "this server answers only to a loopback address");
    } else if (!IsPage(path) && !HasTicket(c, path)) {
        std::string offered = AccessToken::FromAuthorization(WebRequest::Header(c, "Authorization"));
        if (!AccessToken::Equal(offered, m_token))
            return Fail(401, offered.empty() ? "access token required" : "wrong access token");
        m_connections->Trusted(c);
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
    RateLimiter* rate = path == "/api/input" ? &m_inputRate
        : path == "/api/jacket" || path == "/api/dosimeters" || path == "/api/calibration/check" || upload
        ? &m_jacketRate
        : nullptr;
    if (rate && !rate->Allow(WebRequest::ClientAddress(c))) {
        if (rate == &m_inputRate)
            return TooMuchInput("too many requests from this address");
        return std::move(
            Fail(429, "too many requests from this address; try again in a moment").Header("Retry-After", "1"));
    }
    return std::nullopt;
}

}  // namespace web
