#pragma once

#include "host/web/FileCatalog.h"

#include <optional>
#include <string>
#include <string_view>

namespace web {

// The body of POST /api/jacket: {"action":"attach"|"detach"|"codec-loss"}
// or {"action":"source","source":FORM}. The page offers only the sources
// a visitor may pick: the synthetic scenes, tones, calibrators, noises,
// silence and the recordings of \Sources. Host paths and live capture stay
// with the command line.
class JacketRequest {
public:
    enum class Action { Attach, Detach, CodecLoss, Source };

    static std::optional<JacketRequest> Parse(std::string_view body, std::string& error);

    // The form to hand the jacket: "wav:\Sources\a.wav" becomes the host
    // path of that recording; other allowed forms pass as they are.
    static std::optional<std::string> ResolveSource(const std::string& form, const FileCatalog& files,
                                                    std::string& error);
    // The form to show: a recording of \Sources by its device path.
    static std::string ShownSource(const std::string& form, const DeviceRoot& root);

    Action action = Action::Attach;
    std::string source;
};

}  // namespace web
