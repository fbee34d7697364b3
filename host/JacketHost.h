#pragma once

#include "jacket/Jacket.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The simulated jacket of a tvk7 run: made from --jacket, --pace and
// --jacket-trace, plugged in unless the source is "none", and driven by the
// script's and the web page's jacket commands.
class JacketHost {
public:
    // Null with the reason for a bad source, pace or trace file. micPath:
    // the microphone correction file of live sources that name none.
    static std::unique_ptr<JacketHost> Create(const std::string& source, const std::string& pace,
                                              const std::string& tracePath, std::string& error,
                                              const std::string& micPath = {});

    // The most chunks one release hands out: 100 days of signal.
    static constexpr std::uint64_t kMostReleased = 86'400'000;

    // "attach", "detach", "codec-loss", "source SOURCE", "hold", "resume"
    // or "release N" (which returns once the meter has taken the chunks).
    bool Apply(const std::string& action, std::string* error);
    // N of "release N", 1 to kMostReleased; nothing for another action.
    static std::optional<std::uint64_t> ReleaseCount(const std::string& action);
    Jacket& jacket() { return *m_jacket; }

    // `tvk7 --list-devices`: one line per ALSA capture device, its source
    // form, rates, channels and description.
    static std::string CaptureDeviceList();

private:
    std::unique_ptr<Jacket> m_jacket;
};
