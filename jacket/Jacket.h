#pragma once

#include "jacket/CallTrace.h"
#include "jacket/CapturePacer.h"
#include "jacket/ChunkGate.h"
#include "jacket/SignalSource.h"
#include "jacket/SourceSlot.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

class KDXDriver;

struct JacketOptions {
    std::string source = "scene:street";  // a SignalSource form
    CapturePacer::Pace pace = CapturePacer::Pace::Realtime;
    std::string tracePath;             // --jacket-trace FILE; empty: no trace
    std::string deviceName = "KDX1:";  // what the driver registers as
    std::uint64_t seed = SignalSource::kDefaultSeed;
    MicOptions mic;  // the microphones' corrections, from the host
};

// The jacket stand-in: plugging it in loads its driver into the kernel's
// registry (announced to the device notifications), pulling it out unloads
// it. Everything here may be called from any thread at any time. When a
// live source's device goes away the jacket is pulled out, as a removal,
// and plugged in again once the device is back.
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
    // Whether the jacket was pulled out because its source's device went away.
    bool IsSourceLost() const;
    // Keeps the old source when the new form is bad.
    bool SetSource(std::string_view form, std::string& error);
    std::string SourceName() const;
    void SetPace(Pace pace);
    Pace pace() const;

    // "realtime" or "fast".
    static std::optional<Pace> ParsePace(std::string_view text, std::string& error);

    // Held, the jacket hands out only the chunks released to it, each as
    // soon as it is read, whatever the pace; a read with none released
    // fails after a chunk's time. So a script gives the meter an exact
    // number of chunks however fast the machine is.
    void Hold();
    // Back to the pace; chunks released and not taken are forgotten.
    void Resume();
    bool IsHeld() const;
    // Releases `chunks` to a read that began after this call (one begun
    // earlier may belong to what the meter did before the caller's last
    // action), then waits until all are taken and the reader asks for the
    // next one: the meter has done with them. False with the reason when
    // the jacket is not held or attached, or the reader stops asking for
    // `patience`.
    bool Release(std::uint64_t chunks, std::string& error,
                 std::chrono::milliseconds patience = std::chrono::milliseconds(10000));

private:
    Jacket(const JacketOptions& options, std::unique_ptr<SignalSource> source, std::shared_ptr<CallTrace> trace);
    bool AttachLocked(std::string* error);
    bool DetachLocked();
    // The watch over the source's device, ten times a second.
    void Watch();
    void WatchOnce(int& tries);

    JacketOptions m_options;
    std::shared_ptr<SourceSlot> m_source;
    std::shared_ptr<ChunkGate> m_gate;
    std::shared_ptr<CallTrace> m_trace;
    mutable std::mutex m_mutex;
    std::shared_ptr<KDXDriver> m_driver;  // while attached
    Pace m_pace;
    std::uint64_t m_attaches = 0;
    bool m_lost = false;  // pulled out by the source's device going away

    std::mutex m_watchMutex;
    std::condition_variable m_watchWake;
    bool m_stopWatch = false;
    std::thread m_watch;
};
