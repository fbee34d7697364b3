/*
 * Sets up the simulated jacket from words of the command line and turns text commands into calls
 * on it. Create checks the pace, makes the jacket and attaches it; after that Apply matches an
 * action's text and calls the jacket method for it, with ReleaseCount parsing the counted form.
 * Failures come back as null or false with a reason in words. CaptureDeviceList needs no host.
 */
#include "host/JacketHost.h"

#include "host/MicFilter.h"
#include "jacket/AlsaSource.h"

#include <charconv>
#include <cstdio>

std::optional<std::uint64_t> JacketHost::ReleaseCount(const std::string& action)
{
    constexpr std::string_view kRelease = "release ";
    if (action.rfind(kRelease, 0) != 0)
        return std::nullopt;
    const char* first = action.data() + kRelease.size();
    const char* last = action.data() + action.size();
    std::uint64_t n = 0;
    // For an unsigned number from_chars accepts no sign or leading space and reports overflow in
    // ec. The check on stop refuses trailing text, so "release 12" gives 12 while "release 12x",
    // "release -1" and "release 0" give nothing.
    auto [stop, ec] = std::from_chars(first, last, n);
    if (ec != std::errc() || stop != last || first == last || n < 1 || n > kMostReleased)
        return std::nullopt;
    return n;
}

std::unique_ptr<JacketHost> JacketHost::Create(const std::string& source, const std::string& pace,
                                               const std::string& tracePath, std::string& error,
                                               const std::string& micPath)
{
    JacketOptions options;
    options.mic.load = &MicFilter::Load;
    options.mic.defaultPath = micPath;
    // "none" is not passed on as a source: the options keep the one they start with, and the
    // jacket is made but not attached.
    bool detached = source == "none";
    if (!detached)
        options.source = source;
    auto parsedPace = Jacket::ParsePace(pace, error);
    if (!parsedPace)
        return nullptr;
    options.pace = *parsedPace;
    options.tracePath = tracePath;
    auto host = std::unique_ptr<JacketHost>(new JacketHost);
    host->m_jacket = Jacket::Create(options, error);
    if (!host->m_jacket)
        return nullptr;
    if (!detached && !host->m_jacket->Attach(&error))
        return nullptr;
    return host;
}

bool JacketHost::Apply(const std::string& action, std::string* error)
{
    std::string reason;
    bool ok;
    if (action == "attach") {
        ok = m_jacket->Attach(&reason);
    } else if (action == "detach") {
        // Detach gives no reason of its own, so one is set here beforehand; it reaches the caller
        // only when ok is false.
        ok = m_jacket->Detach();
        reason = "the jacket is not attached";
    } else if (action == "codec-loss") {
        ok = m_jacket->LoseCodec();
        reason = "the jacket is not attached";
    } else if (action.rfind("source ", 0) == 0) {
        ok = m_jacket->SetSource(action.substr(7), reason);
    } else if (action == "hold") {
        m_jacket->Hold();
        ok = true;
    } else if (action == "resume") {
        m_jacket->Resume();
        // A malformed or out-of-range count is no match here, so "release 0" ends as an unknown
        // action.
        ok = true;
    } else if (auto chunks = ReleaseCount(action)) {
        ok = m_jacket->Release(*chunks, reason);
    } else {
        ok = false;
        reason = "unknown jacket action \"" + action +
            "\" (attach, detach, codec-loss, source SOURCE, hold, release N, resume)";
    }
    if (!ok && error)
        *error = reason;
    return ok;
}

namespace {

std::string Span(unsigned low, unsigned high, const char* unit)
{
    // Equal ends collapse to one number: 2 and 2 give "2 channels", 8000 and 48000 give
    // "8000-48000 Hz".
    return (low == high ? std::to_string(low) : std::to_string(low) + "-" + std::to_string(high)) + " " + unit;
}

}  // namespace

std::string JacketHost::CaptureDeviceList()
{
    std::vector<AlsaCaptureDevice> devices = AlsaSource::CaptureDevices();
    if (devices.empty())
        return "no ALSA capture devices\n";
    std::string text;
    for (const AlsaCaptureDevice& d : devices) {
        char line[512];
        std::snprintf(line, sizeof line, "%-28s %-16s %-14s %s\n", ("alsa:" + d.name).c_str(),
                      Span(d.minRate, d.maxRate, "Hz").c_str(),
                      Span(d.minChannels, d.maxChannels, d.maxChannels == 1 ? "channel" : "channels").c_str(),
                      d.description.c_str());
        text += line;
    }
    return text;
}
