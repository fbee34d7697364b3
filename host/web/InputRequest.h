#pragma once

#include "host/web/WebPorts.h"

#include <optional>
#include <string>
#include <string_view>

namespace web {

// The body of POST /api/input: one event as a JSON object, e.g.
// {"type":"down","x":10,"y":20}, {"type":"key","vk":38,"ctrl":true},
// {"type":"text","text":"abc"}. Anything else is refused with the reason:
// unknown types and members, coordinates off the screen, codes out of range.
class InputRequest {
public:
    static constexpr std::size_t kMaxTextBytes = 1024;

    static std::optional<InputEvent> Parse(std::string_view body, std::string& error);
};

}  // namespace web
