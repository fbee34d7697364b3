#pragma once

#include <optional>
#include <string>

namespace collect {

// mqtt://[USER@]HOST[:PORT]/PREFIX (mqtts:// for TLS): the broker and the
// prefix whose meters are collected. A password in it is refused.
struct BrokerAddress {
    bool tls = false;
    std::string user, host, prefix;
    int port = 1883;

    static std::optional<BrokerAddress> Parse(const std::string& text, std::string& error);
};

}  // namespace collect
