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
    // A text event is what one keystroke or one word of a phone's keyboard
    // makes, not a document.
    static constexpr std::size_t kMaxTextBytes = 256;

    static std::optional<InputEvent> Parse(std::string_view body, std::string& error);
    // The events the window system gets for it: a character per code point,
    // a key's press and release with its modifiers', one per stylus event.
    static std::size_t Weight(const InputEvent& event);
};

}  // namespace web
