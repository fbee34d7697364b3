#pragma once

#include <optional>
#include <string>

namespace mqtt {

// Where a broker is: mqtt://[USER@]HOST[:PORT]/PREFIX, or mqtts:// for TLS.
// A password never appears in it; one written there is refused, so that it
// shows on no command line.
struct MqttUrl {
    bool tls = false;
    std::string user;  // empty: no login
    std::string host;
    int port = 1883;     // 8883 for mqtts
    std::string prefix;  // topic prefix, without a trailing slash; may hold slashes

    // Nothing, with the reason, when the text is no such address.
    static std::optional<MqttUrl> Parse(const std::string& text, std::string& error);
    // host:port, for messages (no user, no password).
    std::string Where() const;
};

// Whether a name may stand as one level of a topic: not empty, no '/', '+',
// '#' nor control characters.
bool IsTopicLevel(const std::string& name);

}  // namespace mqtt
