#pragma once

#include <cstddef>
#include <optional>
#include <string>

struct MHD_Connection;

namespace web {

// What the routes read of a request the HTTP library holds.
class WebRequest {
public:
    struct Sizes {
        std::size_t total = 0;    // bytes of every line, with ": " and CRLF
        std::size_t longest = 0;  // bytes of the longest line
    };

    // The header's value, or empty.
    static std::string Header(MHD_Connection* c, const char* name);
    // How many times the header was sent.
    static std::size_t HeaderCount(MHD_Connection* c, const char* name);
    // A query parameter as sent, NUL characters included; nothing when absent.
    static std::optional<std::string> Param(MHD_Connection* c, const char* name);
    // The peer's address as text; an IPv4 address mapped into IPv6 as IPv4.
    static std::string ClientAddress(MHD_Connection* c);
    static Sizes HeaderSizes(MHD_Connection* c);
    static Sizes QuerySizes(MHD_Connection* c);
};

}  // namespace web
