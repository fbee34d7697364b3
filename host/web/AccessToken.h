#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace web {

// The secret a viewer must show when the server listens beyond loopback:
// as "Authorization: Bearer TOKEN" or as the cookie that GET /?token=TOKEN
// sets. Never logged.
class AccessToken {
public:
    static constexpr const char* kCookieName = "tvk7_token";
    static constexpr std::size_t kMinLength = 16;
    static constexpr std::size_t kMaxLength = 256;

    // 32 bytes from /dev/urandom as 64 hex digits; nothing (with the reason)
    // when the system cannot supply them.
    static std::optional<std::string> Generate(std::string& error);
    // A token given with --token: cookie-safe characters, long enough not
    // to be guessed.
    static bool Valid(std::string_view token, std::string& error);

    // Takes as long for every wrong token of a given length as for the
    // right one.
    static bool Equal(std::string_view a, std::string_view b);

    // The token carried by the headers, or empty.
    static std::string FromAuthorization(std::string_view header);
    static std::string FromCookie(std::string_view header);
    // The Set-Cookie value for the page.
    static std::string CookieFor(const std::string& token);
};

}  // namespace web
