#pragma once

#include "jacket/CallTrace.h"
#include "jacket/CapturePacer.h"
#include "jacket/SignalSource.h"
#include "jacket/SourceSlot.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

class KDXDriver;

struct JacketOptions {
    std::string source = "scene:street";  // a SignalSource form
    CapturePacer::Pace pace = CapturePacer::Pace::Realtime;
    std::string tracePath;             // --jacket-trace FILE; empty: no trace
    std::string deviceName = "KDX1:";  // what the driver registers as
    std::uint64_t seed = SignalSource::kDefaultSeed;
};

// The jacket stand-in: plugging it in loads its driver into the kernel's
// registry (announced to the device notifications), pulling it out unloads
// it. Everything here may be called from any thread at any time.
class Jacket {
public:
    using Pace = CapturePacer::Pace;

    // Null with the reason for a bad source or an unwritable trace file.
    // The jacket starts detached.
    static std::unique_ptr<Jacket> Create(const JacketOptions& options, std::string& error);
    ~Jacket();
    Jacket(const Jacket&) = delete;
    Jacket& operator=(const Jacket&) = delete;

    // False (with the reason) when already attached or the name is taken.
    bool Attach(std::string* error = nullptr);
    // False when not attached.
    bool Detach();
    bool IsAttached() const;
    // The codec loses its set-up and the marker; false when not attached.
    bool LoseCodec();
    // Keeps the old source when the new form is bad.
    bool SetSource(std::string_view form, std::string& error);
    std::string SourceName() const;
    void SetPace(Pace pace);
    Pace pace() const;

    // "realtime" or "fast".
    static std::optional<Pace> ParsePace(std::string_view text, std::string& error);

private:
    Jacket(const JacketOptions& options, std::unique_ptr<SignalSource> source, std::shared_ptr<CallTrace> trace);

    JacketOptions m_options;
    std::shared_ptr<SourceSlot> m_source;
    std::shared_ptr<CallTrace> m_trace;
    mutable std::mutex m_mutex;
    std::shared_ptr<KDXDriver> m_driver;  // while attached
    Pace m_pace;
    std::uint64_t m_attaches = 0;
};
