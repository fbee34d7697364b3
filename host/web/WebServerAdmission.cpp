#include "host/web/AccessToken.h"
#include "host/web/HeaderText.h"
#include "host/web/WebRequest.h"
#include "host/web/WebServerImpl.h"

#include <charconv>
#include <cstdio>

namespace web {
namespace {

// One header line, and the request line with its query.
constexpr std::size_t kMaxLine = 4096;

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

}  // namespace

std::string UploadTooLarge(std::size_t limit)
{
    char mb[32];
    std::snprintf(mb, sizeof mb, "%.3g", double(limit) / (1024 * 1024));
    return std::string("the recording is too large: the meter takes recordings of up to ") + mb + " MB";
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
    RateLimiter* rate = path == "/api/input"                                  ? &m_inputRate
        : path == "/api/jacket" || upload || path == "/api/calibration/check" ? &m_jacketRate
                                                                              : nullptr;
    if (rate && !rate->Allow(WebRequest::ClientAddress(c)))
        return std::move(
            Fail(429, "too many requests from this address; try again in a moment").Header("Retry-After", "1"));
    return std::nullopt;
}

}  // namespace web
