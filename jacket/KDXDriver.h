#pragma once

#include "jacket/CallTrace.h"
#include "jacket/CapturePacer.h"
#include "jacket/ChunkGate.h"
#include "jacket/Codec.h"
#include "jacket/SourceSlot.h"
#include "jacket/Transducer.h"
#include "platform/kernel/Event.h"
#include "platform/kernel/StreamDriver.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The jacket's stream driver while the jacket is plugged in; a new one is
// made at each attach (the jacket starts from power-up each time).
//
// Control codes: 0x80002000 device string (UTF-16, NUL-terminated),
// 0x80002008 the 52-byte information block, 0x80002400 + 4p write and
// 0x80002600 + 4p read the register at position p, 0x80002800 the 12-byte
// capture format, 0x80002808 read samples (first channel into the input
// buffer, second into the output buffer). Anything else fails.
//
// Registers by position p = 0..12: 0, 1, 2, 3, 6, 7, 8, 9, 10, 12, 13, 14, 15.
//   0   identity 0x4B58, read only
//   1   the codec's command port (Codec); reads back the last word
//   7   routing select: which socket feeds the preamplifier: 1 the JX7M
//       microphone socket, 3 the JX 4R preamplifier socket, 0 none, 2 a
//       spare socket with nothing in it; above 3 refused
//   9   status, read only: bit 0 codec set up, bit 1 capture format set,
//       bit 2 the last read clipped, bit 3 the last read's samples follow
//       a gap (an overrun: the reader fell behind, or the source lost
//       samples), so its interval is not to be trusted, bits 8-9
//       the routing select
//   10  configuration marker: zero after power-up and after a codec loss
//   others: plain storage
//
// Channel A with its line bit hears the second RCA socket (nothing in it),
// channel B with its line bit the first RCA socket; without it, a channel
// hears the preamplifier. Whatever is plugged in hears the one source.
class KDXDriver : public StreamDriver {
public:
    using Pace = CapturePacer::Pace;

    static constexpr std::uint16_t kIdentity = 0x4B58;
    static constexpr int kInfoBytes = 52;
    static constexpr std::int32_t kMaxFrames = 44100;

    KDXDriver(std::shared_ptr<SourceSlot> source, std::shared_ptr<ChunkGate> gate, std::shared_ptr<CallTrace> trace,
              Pace pace, std::uint64_t seed);

    bool Open(std::uint32_t access, std::uint32_t share) override;
    void Close() override;
    bool IoControl(std::uint32_t code, void* in, std::uint32_t inBytes, void* out, std::uint32_t outBytes,
                   std::uint32_t* returned) override;

    // The jacket is pulled out: a read in progress returns at once without
    // data, and every later call fails.
    void Remove();
    // The codec forgets its set-up and the marker, as after a power cycle.
    void LoseCodec();
    void SetPace(Pace pace);

private:
    struct Format {
        bool set = false;
        std::int32_t channels = 0;
        bool enable[2] = {false, false};
        std::int32_t frames = 0;
    };

    bool WriteRegister(int reg, const void* in, std::uint32_t inBytes, std::string& note);
    bool ReadRegister(int reg, void* out, std::uint32_t outBytes, std::uint32_t* returned, std::uint16_t& value);
    bool SetFormat(const void* in, std::uint32_t inBytes, std::string& note);
    bool ReadSamples(void* in, std::uint32_t inBytes, void* out, std::uint32_t outBytes, std::uint32_t* returned,
                     std::string& note);
    bool DeviceString(void* out, std::uint32_t outBytes, std::uint32_t* returned);
    bool DeviceInfo(void* out, std::uint32_t outBytes, std::uint32_t* returned);
    // Waits for the moment the samples of a read exist: at the gate while
    // it is held, else at the pace. False (with the note) when none come.
    bool AwaitSamples(std::size_t frames, std::unique_lock<std::mutex>& lock, std::string& note);
    // One channel of the frames just generated, into little-endian samples;
    // false when the codec gave zeros instead.
    bool Digitise(int channel, std::uint8_t* out, std::size_t frames);
    Transducer& InputOf(int channel);
    std::uint16_t StatusLocked() const;

    std::shared_ptr<SourceSlot> m_source;
    std::shared_ptr<ChunkGate> m_gate;
    std::shared_ptr<CallTrace> m_trace;
    Event m_removedEvent;

    std::mutex m_mutex;
    bool m_removed = false;
    std::array<std::uint16_t, 16> m_registers{};
    Codec m_codec;
    Format m_format;
    CapturePacer m_pacer;
    bool m_heldLast = false;  // the last read came through the held gate
    bool m_clipped = false;
    bool m_gap = false;  // the last read follows lost samples
    std::uint32_t m_serial;
    std::vector<float> m_pascals;
    // Per channel: microphone, 4R preamplifier, RCA line, open input.
    std::vector<Transducer> m_inputs;
};
