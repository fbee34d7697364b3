/*
 * Splits a broker URL into TLS flag, user, host, port and topic prefix. The scheme is cut off
 * first, then the first slash parts the authority from the prefix, and the user is taken off
 * before the port's colon is looked for. The first part that does not fit ends the parse with
 * nothing and a reason in error.
 */
#include "tools/collect/BrokerAddress.h"

#include <charconv>

namespace collect {

std::optional<BrokerAddress> BrokerAddress::Parse(const std::string& text, std::string& error)
{
    BrokerAddress a;
    std::string rest;
    if (text.rfind("mqtt://", 0) == 0) {
        rest = text.substr(7);
    } else if (text.rfind("mqtts://", 0) == 0) {
        a.tls = true;
        a.port = 8883;
        rest = text.substr(8);
    } else {
        error = "must start with mqtt:// or mqtts://";
        return std::nullopt;
    }
    auto slash = rest.find('/');
    a.prefix = slash == std::string::npos ? "" : rest.substr(slash + 1);
    // Trailing slashes go, so site/a// becomes site/a; DecodeFleetMessage puts its own slash
    // behind the prefix it is given.
    while (!a.prefix.empty() && a.prefix.back() == '/')
        a.prefix.pop_back();
    if (a.prefix.empty() || a.prefix.find_first_of("+#") != std::string::npos) {
        error = "needs a topic prefix without + or # (mqtt://HOST[:PORT]/PREFIX)";
        return std::nullopt;
    }
    std::string authority = rest.substr(0, slash);
    if (auto at = authority.rfind('@'); at != std::string::npos) {
        a.user = authority.substr(0, at);
        authority = authority.substr(at + 1);
        if (a.user.empty() || a.user.find(':') != std::string::npos) {
            error = "may hold a user name, never a password (give it in a file or TVK7_MQTT_PASSWORD)";
            return std::nullopt;
        }
    }
    a.host = authority;
    if (auto colon = authority.rfind(':'); colon != std::string::npos) {
        a.host = authority.substr(0, colon);
        std::string port = authority.substr(colon + 1);
        // The whole text must be one number in range: 88x stops early, an empty port does not
        // parse, and 70000 fits an int but not the range.
        auto [stop, ec] = std::from_chars(port.data(), port.data() + port.size(), a.port);
        if (port.empty() || ec != std::errc() || stop != port.data() + port.size() || a.port < 1 || a.port > 65535) {
            error = "has no valid port (1 to 65535)";
            return std::nullopt;
        }
    }
    if (a.host.empty()) {
        error = "names no host";
        return std::nullopt;
    }
    return a;
}

}  // namespace collect
