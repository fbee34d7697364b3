/*
 * Reads headers, query parameters and the peer's address from a connection of the HTTP library,
 * and keeps no state of its own. Counts and sizes come from callbacks the library runs once per
 * header or parameter, adding up in a struct on the caller's stack.
 */
#include "host/web/WebRequest.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace web {
namespace {

MHD_Result AddSize(void* cls, MHD_ValueKind, const char* key, const char* value)
{
    auto* s = static_cast<WebRequest::Sizes*>(cls);
    // "Host" with a value of 9 bytes counts 4 + 9 + 4 = 17; a missing value counts as empty.
    std::size_t line = std::strlen(key) + (value ? std::strlen(value) : 0) + 4;
    s->total += line;
    s->longest = std::max(s->longest, line);
    return MHD_YES;
}

struct Counting {
    const char* name;
    std::size_t count = 0;
};

// Header names match in any case. MHD_YES keeps the iteration going, so repeats are counted too.
MHD_Result CountHeader(void* cls, MHD_ValueKind, const char* key, const char*)
{
    auto* counting = static_cast<Counting*>(cls);
    counting->count += key && ::strcasecmp(key, counting->name) == 0;
    return MHD_YES;
}

}  // namespace

std::string WebRequest::Header(MHD_Connection* c, const char* name)
{
    const char* v = MHD_lookup_connection_value(c, MHD_HEADER_KIND, name);
    return v ? v : "";
}

std::size_t WebRequest::HeaderCount(MHD_Connection* c, const char* name)
{
    Counting counting{name};
    MHD_get_connection_values(c, MHD_HEADER_KIND, &CountHeader, &counting);
    return counting.count;
}

std::optional<std::string> WebRequest::Param(MHD_Connection* c, const char* name)
{
    const char* v = nullptr;
    std::size_t size = 0;
    if (MHD_lookup_connection_value_n(c, MHD_GET_ARGUMENT_KIND, name, std::strlen(name), &v, &size) != MHD_YES)
        return std::nullopt;
    // A parameter sent without a value gives an empty string, which callers can tell from an
    // absent one.
    return v ? std::string(v, size) : std::string();
}

std::string WebRequest::ClientAddress(MHD_Connection* c)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    char text[INET6_ADDRSTRLEN] = "";
    if (!info || !info->client_addr)
        return text;
    const sockaddr* a = info->client_addr;
    if (a->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
    } else if (a->sa_family == AF_INET6) {
        const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr;
        // The last four of the 16 bytes hold the IPv4 address. Written as IPv4, a client has the
        // same text over either kind of socket, and the server hands that text to its connection
        // roster.
        if (IN6_IS_ADDR_V4MAPPED(&v6))
            inet_ntop(AF_INET, &v6.s6_addr[12], text, sizeof text);
        else
            inet_ntop(AF_INET6, &v6, text, sizeof text);
    }
    return text;
}

WebRequest::Sizes WebRequest::HeaderSizes(MHD_Connection* c)
{
    Sizes s;
    MHD_get_connection_values(c, MHD_HEADER_KIND, &AddSize, &s);
    return s;
}

// Parameters are measured as headers are, 4 extra bytes included: a=1 counts 6.
WebRequest::Sizes WebRequest::QuerySizes(MHD_Connection* c)
{
    Sizes s;
    MHD_get_connection_values(c, MHD_GET_ARGUMENT_KIND, &AddSize, &s);
    return s;
}

}  // namespace web
