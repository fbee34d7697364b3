#pragma once

#include "analysis/EventTrigger.h"

#include <optional>
#include <string>
#include <string_view>

namespace web {

// The triggers as the page reads and sends them:
// {"level":{"on":false,"weighting":"A","time":"F","level":85,"seconds":1},
//  "peak":{"on":false,"level":135},"marker":{"on":true},"pre_s":5,"post_s":5}
class TriggerRequest {
public:
    static std::string Json(const EventTriggers& triggers);
    // The body applied to `current`: a member left out keeps its value.
    // Nothing, with the reason, for a body that is not such an object or a
    // value out of its bounds.
    static std::optional<EventTriggers> Parse(std::string_view body, const EventTriggers& current, std::string& error);
};

}  // namespace web
