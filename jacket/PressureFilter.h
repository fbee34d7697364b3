#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// What a source's pressures pass through before the jacket's inputs hear
// them: a measurement microphone's correction. The jacket only applies
// it; the host makes it from a microphone's file.
class PressureFilter {
public:
    virtual ~PressureFilter() = default;
    // Filters 44.1 kHz pressures in place, going on from the call before.
    virtual void Apply(float* pascals, std::size_t count) = 0;
};

// How the jacket's sources get their microphones' corrections.
struct MicOptions {
    // Makes the correction of a microphone's file; the file's sensitivity
    // factor is left out when `withSensFactor` is false (a sensitivity was
    // given). Null with the reason ("PATH:LINE: ..." for a malformed file).
    using Loader = std::function<std::unique_ptr<PressureFilter>(const std::string& path, bool withSensFactor,
                                                                 std::string& error)>;
    Loader load;
    // The microphone of live sources (alsa:) that name none of their own.
    std::string defaultPath;
};
