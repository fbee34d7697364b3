#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace web {

// The secret a viewer must show when the server listens beyond loopback:
// as "Authorization: Bearer TOKEN", which the page sends from its tab's
// session storage. Never a cookie: a browser sends cookies to every port
// of the host. Never logged.
class AccessToken {
public:
    static constexpr std::size_t kMinLength = 16;
    static constexpr std::size_t kMaxLength = 256;

    // 32 bytes from /dev/urandom as 64 hex digits; nothing (with the reason)
    // when the system cannot supply them.
    static std::optional<std::string> Generate(std::string& error);
    // A token given with --token: characters safe in an address and a
    // header, long enough not to be guessed.
    static bool Valid(std::string_view token, std::string& error);

    // Takes as long for every wrong token of a given length as for the
    // right one.
    static bool Equal(std::string_view a, std::string_view b);

    // The token carried by the header, or empty.
    static std::string FromAuthorization(std::string_view header);
};

}  // namespace web
