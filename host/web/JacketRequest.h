#pragma once

#include "host/web/FileCatalog.h"

namespace formats {
class JsonWriter;
}

#include <optional>
#include <string>
#include <string_view>

namespace web {

// The body of POST /api/jacket: {"action":"attach"|"detach"|"codec-loss"}
// or {"action":"source","source":FORM}. The page offers only the sources
// a visitor may pick: the synthetic scenes, tones, calibrators, noises,
// silence and the recordings of \Sources. Host paths and live capture stay
// with the command line. Forms are checked here, within the limits the
// page's form is given, so that the page hears one plain sentence.
class JacketRequest {
public:
    enum class Action { Attach, Detach, CodecLoss, Source };

    static constexpr double kMinToneHz = 1, kMaxToneHz = 22000;
    static constexpr double kMinLevelDb = -20, kMaxLevelDb = 180;
    // "toneHz":{"min":..,"max":..},"levelDb":{"min":..,"max":..}, as
    // members of the object being written.
    static void WriteLimits(formats::JsonWriter& j);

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
