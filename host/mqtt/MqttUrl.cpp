/*
 * Takes a broker address apart from the outside in: the scheme, the topic prefix, the user, then
 * host and port, each step working on what the one before left. The first piece that breaks a rule
 * ends the parse with a reason in error, and the reason never quotes the text, so a password
 * written there is not repeated. IsTopicLevel judges each level of the prefix.
 */
#include "host/mqtt/MqttUrl.h"

#include <charconv>

namespace mqtt {

bool IsTopicLevel(const std::string& name)
{
    if (name.empty() || name.size() > 128)
        return false;
    // Unsigned, so that UTF-8 bytes from 0x80 up pass instead of counting as negative and below
    // 0x20.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '/' || c == '+' || c == '#')
            return false;
    }
    return true;
}

std::optional<MqttUrl> MqttUrl::Parse(const std::string& text, std::string& error)
{
    MqttUrl url;
    std::string rest;
    if (text.rfind("mqtt://", 0) == 0) {
        rest = text.substr(7);
    } else if (text.rfind("mqtts://", 0) == 0) {
        url.tls = true;
        url.port = 8883;
        rest = text.substr(8);
    } else {
        error = "must start with mqtt:// or mqtts://";
        return std::nullopt;
    }
    auto slash = rest.find('/');
    if (slash == std::string::npos || slash + 1 >= rest.size()) {
        error = "names no topic prefix (mqtt://HOST[:PORT]/PREFIX)";
        return std::nullopt;
    }
    std::string authority = rest.substr(0, slash);
    std::string prefix = rest.substr(slash + 1);
    while (!prefix.empty() && prefix.back() == '/')
        prefix.pop_back();
    std::size_t start = 0;
    do {
        auto end = prefix.find('/', start);
        std::string level = prefix.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!IsTopicLevel(level)) {
            error = "the topic prefix must be levels without +, # or control characters";
            return std::nullopt;
        }
        // One past the size ends the loop: for a/b, of size 3, start goes 0, 2, 4. An empty level
        // inside, as in a//b, is refused.
        start = end == std::string::npos ? prefix.size() + 1 : end + 1;
    } while (start <= prefix.size());
    url.prefix = prefix;
    // The last @ divides, so a user name may hold one: a@b@host gives the user a@b.
    if (auto at = authority.rfind('@'); at != std::string::npos) {
        url.user = authority.substr(0, at);
        authority = authority.substr(at + 1);
        if (url.user.find(':') != std::string::npos) {
            error = "holds a password: give it in a file (--mqtt-password-file) or TVK7_MQTT_PASSWORD";
            return std::nullopt;
        }
        if (url.user.empty()) {
            error = "has an empty user name before @";
            return std::nullopt;
        }
    }
    std::string host = authority, portText;
    bool hasPort = false;
    // The brackets keep an IPv6 address's colons apart from the port's: [::1]:1884 gives host ::1
    // and port 1884.
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        if (close == std::string::npos) {
            error = "has an unclosed [ in its host";
            return std::nullopt;
        }
        host = authority.substr(1, close - 1);
        std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                error = "has text after its host's ]";
                return std::nullopt;
            }
            portText = after.substr(1);
            hasPort = true;
        }
    } else if (auto colon = authority.rfind(':'); colon != std::string::npos) {
        host = authority.substr(0, colon);
        portText = authority.substr(colon + 1);
        hasPort = true;
    }
    if (hasPort) {
        int n = 0;
        auto [stop, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), n);
        // from_chars stops at the first character that is no digit, so 1883x is caught by where it
        // stopped. A colon with nothing after it is refused, not given the default port.
        if (portText.empty() || ec != std::errc() || stop != portText.data() + portText.size() || n < 1 || n > 65535) {
            error = "has no valid port (1 to 65535)";
            return std::nullopt;
        }
        url.port = n;
    }
    if (host.empty()) {
        error = "names no host";
        return std::nullopt;
    }
    url.host = host;
    return url;
}

std::string MqttUrl::Where() const
{
    // Puts back the brackets Parse took off, or the port would run into the address.
    bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace mqtt
