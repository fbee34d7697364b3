/*
 * Answers the jacket's control codes: register reads and writes, the capture format, sample reads
 * and two identity queries. IoControl decodes the code, passes it to one handler and traces the
 * outcome. A sample read needs a capture format first; it waits in AwaitSamples for the gate or
 * the pace, fetches sound pressure from the shared source, and Digitise turns that into 16-bit
 * samples through the input and gain chosen by earlier register writes. m_mutex guards registers,
 * codec, format and pacer. Once Remove has run, every request fails and waits end early.
 */
#include "jacket/KDXDriver.h"

#include "platform/kernel/Clock.h"
#include "platform/kernel/LittleEndian.h"
#include "platform/kernel/Wait.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The driver keeps its own copy of the protocol's numbers rather than the
// device's KDXProtocol: each side is written from the protocol, so the tests
// of either catch a slip in the other.
constexpr std::uint32_t kReadDeviceString = 0x80002000;
constexpr std::uint32_t kReadDeviceInfo = 0x80002008;
constexpr std::uint32_t kWriteRegister = 0x80002400;
constexpr std::uint32_t kReadRegister = 0x80002600;
constexpr std::uint32_t kSetCaptureFormat = 0x80002800;
constexpr std::uint32_t kReadSamples = 0x80002808;
constexpr int kPositions = 13;
// Register numbers by position: registers 4, 5 and 11 have no control code. Code 0x80002410 lies
// at position 4 of the write block, which is register 6.
constexpr int kRegisterAt[kPositions] = {0, 1, 2, 3, 6, 7, 8, 9, 10, 12, 13, 14, 15};

constexpr int kCodecPort = 1;
constexpr int kRoutingSelect = 7;
constexpr int kStatus = 9;
constexpr int kMarker = 10;

constexpr char16_t kDeviceText[] = u"JX-7 measurement jacket, KDX1 driver 1.0";
constexpr char kModel[] = "JX-7";
constexpr char kFirmware[] = "KDX1 1.0";

// Which register a control code's position names, or -1.
int RegisterOf(std::uint32_t code, std::uint32_t base)
{
    // The test against base comes first because the subtraction is unsigned and would wrap.
    // Position 12 is the last: 0x80002430 gives register 15, 0x80002434 gives -1.
    if (code < base || (code - base) % 4 != 0 || (code - base) / 4 >= kPositions)
        return -1;
    return kRegisterAt[(code - base) / 4];
}

std::string Hex(std::uint32_t value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

std::int32_t GetI32(const std::uint8_t* p) { return static_cast<std::int32_t>(le::LoadU32(p)); }

}  // namespace

KDXDriver::KDXDriver(std::shared_ptr<SourceSlot> source, std::shared_ptr<ChunkGate> gate,
                     std::shared_ptr<CallTrace> trace, Pace pace, std::uint64_t seed)
    : m_source(std::move(source)),
      m_gate(std::move(gate)),
      m_trace(std::move(trace)),
      m_removedEvent(Event::Create(false)),
      m_pacer(pace),
      m_serial(static_cast<std::uint32_t>(seed * 2654435761u))
{
    m_registers[0] = kIdentity;
    // Four inputs per channel in this order, which InputOf's indices rely on: 0 microphone, 1
    // preamplifier, 2 line, 3 open. Their seeds are seed * 31 + 1 to 8, so the next attach, with a
    // seed one higher, repeats none of them.
    const Transducer::Model* models[] = {&Transducer::kMicrophone, &Transducer::kPreamp4R, &Transducer::kLineRca,
                                         &Transducer::kOpen};
    for (int channel = 0; channel < Codec::kChannels; ++channel)
        for (int m = 0; m < 4; ++m)
            m_inputs.emplace_back(*models[m], seed * 31 + static_cast<std::uint64_t>(channel * 4 + m + 1));
}

bool KDXDriver::Open(std::uint32_t access, std::uint32_t share)
{
    bool ok;
    {
        std::lock_guard lock(m_mutex);
        ok = !m_removed;
    }
    m_trace->Line("open access=" + Hex(access, 8) + " share=" + Hex(share, 1) + (ok ? " ok" : " fail (removed)"));
    return ok;
}

void KDXDriver::Close() { m_trace->Line("close"); }

void KDXDriver::Remove()
{
    {
        std::lock_guard lock(m_mutex);
        m_removed = true;
    }
    // Set after the flag and outside the lock: a woken reader then finds m_removed true and is not
    // held up by the mutex here.
    m_removedEvent.Set();
}

void KDXDriver::LoseCodec()
{
    // The capture format and pacer are kept, so sample reads go on and deliver zeros until the
    // codec is set up again.
    std::lock_guard lock(m_mutex);
    m_codec.Reset();
    m_registers[kCodecPort] = 0;
    m_registers[kRoutingSelect] = 0;
    m_registers[kMarker] = 0;
}

void KDXDriver::SetPace(Pace pace)
{
    std::lock_guard lock(m_mutex);
    m_pacer.SetPace(pace);
}

bool KDXDriver::IoControl(std::uint32_t code, void* in, std::uint32_t inBytes, void* out, std::uint32_t outBytes,
                          std::uint32_t* returned)
{
    *returned = 0;
    std::string note;
    bool ok = false;
    std::string head;
    if (int reg = RegisterOf(code, kWriteRegister); reg >= 0) {
        head = "write " + Hex(code, 8) + " reg=" + std::to_string(reg);
        if (inBytes == 2) {
            const auto* p = static_cast<const std::uint8_t*>(in);
            head += " value=" + Hex(le::LoadU16(p), 4);
        }
        ok = WriteRegister(reg, in, inBytes, note);
    } else if (int reg = RegisterOf(code, kReadRegister); reg >= 0) {
        std::uint16_t value = 0;
        ok = ReadRegister(reg, out, outBytes, returned, value);
        head = "read " + Hex(code, 8) + " reg=" + std::to_string(reg) + (ok ? " value=" + Hex(value, 4) : "");
        if (!ok)
            note = "(removed or no room for the value)";
    } else if (code == kSetCaptureFormat) {
        head = "format " + Hex(code, 8);
        ok = SetFormat(in, inBytes, note);
    } else if (code == kReadSamples) {
        head = "samples " + Hex(code, 8) + " in=" + std::to_string(inBytes) + " out=" + std::to_string(outBytes);
        ok = ReadSamples(in, inBytes, out, outBytes, returned, note);
    } else if (code == kReadDeviceString) {
        head = "string " + Hex(code, 8) + " out=" + std::to_string(outBytes);
        ok = DeviceString(out, outBytes, returned);
    } else if (code == kReadDeviceInfo) {
        head = "info " + Hex(code, 8) + " out=" + std::to_string(outBytes);
        ok = DeviceInfo(out, outBytes, returned);
    } else {
        head = "unknown " + Hex(code, 8) + " in=" + std::to_string(inBytes) + " out=" + std::to_string(outBytes);
        note = "(no such control code)";
    }
    m_trace->Line(head + (ok ? " ok" : " fail") + (note.empty() ? "" : " " + note));
    return ok;
}

bool KDXDriver::WriteRegister(int reg, const void* in, std::uint32_t inBytes, std::string& note)
{
    if (inBytes != 2) {
        note = "(needs 2 bytes, got " + std::to_string(inBytes) + ")";
        return false;
    }
    const auto* p = static_cast<const std::uint8_t*>(in);
    auto value = le::LoadU16(p);
    std::lock_guard lock(m_mutex);
    if (m_removed) {
        note = "(removed)";
        return false;
    }
    switch (reg) {
    case 0:
    case kStatus:
        note = "(read only)";
        return false;
    case kCodecPort:
        m_registers[reg] = value;
        note = m_codec.Write(value);
        return true;
    case kRoutingSelect:
        if (value > 3) {
            note = "(routing select is 0 to 3)";
            return false;
        }
        break;
    default:
        break;
    }
    m_registers[reg] = value;
    return true;
}

// Caller holds m_mutex. With the codec set up, a format set and routing select 3 the word is
// 0x0303; a clipped last read makes it 0x0307. Reading does not clear the clip and gap bits, which
// stand until a later sample read sets them anew.
std::uint16_t KDXDriver::StatusLocked() const
{
    return static_cast<std::uint16_t>((m_codec.IsSetUp() ? 0x1 : 0) | (m_format.set ? 0x2 : 0) | (m_clipped ? 0x4 : 0) |
                                      (m_gap ? 0x8 : 0) | ((m_registers[kRoutingSelect] & 0x3) << 8));
}

bool KDXDriver::ReadRegister(int reg, void* out, std::uint32_t outBytes, std::uint32_t* returned, std::uint16_t& value)
{
    if (outBytes < 2)
        return false;
    std::lock_guard lock(m_mutex);
    if (m_removed)
        return false;
    value = reg == kStatus ? StatusLocked() : m_registers[reg];
    le::StoreU16(static_cast<std::uint8_t*>(out), value);
    *returned = 2;
    return true;
}

bool KDXDriver::SetFormat(const void* in, std::uint32_t inBytes, std::string& note)
{
    if (inBytes != 12) {
        note = "(needs 12 bytes, got " + std::to_string(inBytes) + ")";
        return false;
    }
    const auto* p = static_cast<const std::uint8_t*>(in);
    // Layout: channel count in bytes 0 to 3, one enable byte per channel at 4 and 5, frames in
    // bytes 8 to 11. Bytes 6 and 7 are not looked at.
    Format f;
    f.channels = GetI32(p);
    f.enable[0] = p[4] != 0;
    f.enable[1] = p[5] != 0;
    f.frames = GetI32(p + 8);
    note = "channels=" + std::to_string(f.channels) + " enable=" + std::to_string(p[4]) + "," + std::to_string(p[5]) +
        " frames=" + std::to_string(f.frames);
    if (f.channels != 1 && f.channels != 2) {
        note += " (channel count must be 1 or 2)";
        return false;
    }
    if (f.frames < 1 || f.frames > kMaxFrames) {
        note += " (frames must be 1 to " + std::to_string(kMaxFrames) + ")";
        return false;
    }
    std::lock_guard lock(m_mutex);
    if (m_removed) {
        note += " (removed)";
        return false;
    }
    f.set = true;
    m_format = f;
    m_pacer.Start(Clock::NowUs());
    return true;
}

// Caller holds m_mutex. The codec's line bit outranks the routing select: on channel 1 it picks
// the line input, on channel 0 the open one. Otherwise the select applies to both channels, 1
// giving the microphone, 3 the preamplifier, and 0 and 2 the open input.
Transducer& KDXDriver::InputOf(int channel)
{
    Transducer* inputs = &m_inputs[static_cast<std::size_t>(channel) * 4];
    if (m_codec.TakesLine(channel))
        return channel == 1 ? inputs[2] : inputs[3];
    switch (m_registers[kRoutingSelect]) {
    case 1:
        return inputs[0];
    case 3:
        return inputs[1];
    default:
        return inputs[3];
    }
}

bool KDXDriver::Digitise(int channel, std::uint8_t* out, std::size_t frames)
{
    if (!m_codec.IsSetUp() || !m_codec.IsOn(channel)) {
        std::memset(out, 0, frames * 2);
        return false;
    }
    Transducer& input = InputOf(channel);
    // 20 dB stand for a factor of 10: a coarse gain of 18 dB with the fine gain at 0 gives about
    // 7.94, so 100 counts become 794.
    double gain = std::pow(10.0, m_codec.GainDb(channel) / 20.0);
    for (std::size_t i = 0; i < frames; ++i) {
        double v = std::nearbyint(input.Counts(m_pascals[i]) * gain);
        // A pressure that is not a number is heard as nothing; it passes
        // neither comparison below and has no sample to be cast to.
        if (std::isnan(v))
            v = 0.0;
        // Rounding came first, so 32767.4 counts as 32767 and is not a clip, while 40000 is cut to
        // 32767 and marks the read.
        if (v > 32767.0 || v < -32768.0) {
            m_clipped = true;
            v = std::clamp(v, -32768.0, 32767.0);
        }
        // By way of int16, because a negative double has no defined conversion to an unsigned
        // type; -2 is stored as 0xFFFE.
        le::StoreU16(out + 2 * i, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    return true;
}

// Both buffers receive samples: `in` takes channel A and `out` channel B, whatever their names
// say. The clip and gap flags change only in a read that gets past the wait.
bool KDXDriver::ReadSamples(void* in, std::uint32_t inBytes, void* out, std::uint32_t outBytes, std::uint32_t* returned,
                            std::string& note)
{
    std::unique_lock lock(m_mutex);
    if (m_removed) {
        note = "(removed)";
        return false;
    }
    if (!m_format.set) {
        note = "(no capture format set)";
        return false;
    }
    std::uint32_t bytes = std::max(inBytes, outBytes);
    if ((inBytes && outBytes && inBytes != outBytes) || bytes == 0 || bytes % 2 != 0 ||
        bytes / 2 > static_cast<std::uint32_t>(m_format.frames)) {
        note = "(each buffer must be the same even size, 2 to " + std::to_string(2 * m_format.frames) + " bytes)";
        return false;
    }
    // One channel delivers the first enabled; two deliver both.
    const bool wantA = m_format.enable[0] && inBytes > 0;
    // In one-channel mode B counts only if A is disabled; with both enabled, a read that offers
    // just `out` fails below.
    const bool wantB = m_format.enable[1] && (m_format.channels == 2 || !m_format.enable[0]) && outBytes > 0;
    if (!wantA && !wantB) {
        note = "(no buffer for an enabled channel)";
        return false;
    }
    const std::size_t frames = bytes / 2;
    const std::uint32_t overruns = m_pacer.Overruns();
    // The mutex is released during the wait, so codec and routing writes made meanwhile apply to
    // this whole chunk.
    if (!AwaitSamples(frames, lock, note))
        return false;
    m_pascals.resize(frames);
    m_source->Generate(m_pascals.data(), frames);
    // TakeGap stands left of the || so that it is called even when the pacer overran.
    m_gap = m_source->TakeGap() || m_pacer.Overruns() != overruns;
    m_clipped = false;
    // Turns false when a wanted channel delivers zeros. Digitise stands left of the && below, so
    // the second channel is filled even if the first was silent.
    bool heard = true;
    if (wantA)
        heard = Digitise(0, static_cast<std::uint8_t*>(in), frames) && heard;
    if (wantB)
        heard = Digitise(1, static_cast<std::uint8_t*>(out), frames) && heard;
    *returned = static_cast<std::uint32_t>(frames * 2 * ((wantA ? 1 : 0) + (wantB ? 1 : 0)));
    note = "bytes=" + std::to_string(*returned) + " frames=" + std::to_string(frames);
    if (!heard)
        note += " (zeros: the codec is not set up or the channel is off)";
    if (m_gap)
        note += " (after a gap: samples were lost)";
    return true;
}

// Waits until the gate or the pace lets the read go on. The lock is held on entry and on return,
// and released only around the waits.
bool KDXDriver::AwaitSamples(std::size_t frames, std::unique_lock<std::mutex>& lock, std::string& note)
{
    const auto count = static_cast<std::int64_t>(frames);
    // A held read gives up after the time its samples would take, so that
    // the reader still gets to look at whatever else it has to do. Timed
    // before the gate hears of it: whoever sees the read asking may move
    // the clock on.
    const std::int64_t heldUntil = Clock::NowUs() + count * 1000000 / 44100;
    // Once per read, outside the loop: Jacket::Release takes a rise in the count for a new read.
    m_gate->Ask();
    // A wake-up by the gate only means that trying again is worthwhile; TryPass decides, and it
    // gives Free if the hold ended meanwhile.
    for (;;) {
        switch (m_gate->TryPass()) {
        case ChunkGate::Pass::Chunk:
            m_heldLast = true;
            return true;
        case ChunkGate::Pass::Free: {
            // Realtime pace counts from the end of a hold, not from before it.
            if (m_heldLast)
                m_pacer.Restart();
            m_heldLast = false;
            // A live device's reads wait at its own clock; the system's
            // would drift from it and overrun the device's buffer in time.
            const std::int64_t deadline =
                m_source->PacesItself() ? Clock::NowUs() : m_pacer.Take(count, Clock::NowUs());
            lock.unlock();
            const int woke = Wait::ForAnyUntil({&m_removedEvent}, deadline);
            lock.lock();
            // The flag is tested as well, since Remove sets it before the event and the deadline
            // may fall in between.
            if (woke == 0 || m_removed) {
                note = "(removed)";
                return false;
            }
            return true;
        }
        case ChunkGate::Pass::Closed:
            break;
        }
        lock.unlock();
        // heldUntil is fixed before the loop, so repeated wakes do not lengthen the wait: 4410
        // frames give 100 ms in all.
        const int woke = Wait::ForAnyUntil({&m_removedEvent, &m_gate->OpenEvent()}, heldUntil);
        lock.lock();
        if (woke == 0 || m_removed) {
            note = "(removed)";
            return false;
        }
        if (woke == Wait::kTimeout) {
            note = "(held: no chunk released)";
            return false;
        }
    }
}

bool KDXDriver::DeviceString(void* out, std::uint32_t outBytes, std::uint32_t* returned)
{
    if (outBytes < 2)
        return false;
    {
        std::lock_guard lock(m_mutex);
        if (m_removed)
            return false;
    }
    auto* p = static_cast<std::uint8_t*>(out);
    // Text that does not fit is cut: 10 or 11 bytes hold 5 units, four characters and the NUL.
    std::size_t units = std::min<std::size_t>(outBytes / 2, sizeof kDeviceText / 2);  // NUL included
    for (std::size_t i = 0; i + 1 < units; ++i)
        le::StoreU16(p + 2 * i, static_cast<std::uint16_t>(kDeviceText[i]));
    le::StoreU16(p + 2 * (units - 1), 0);
    *returned = static_cast<std::uint32_t>(units * 2);
    return true;
}

bool KDXDriver::DeviceInfo(void* out, std::uint32_t outBytes, std::uint32_t* returned)
{
    if (outBytes < kInfoBytes)
        return false;
    // Zeroed, so the bytes the texts leave unused go out as 0.
    std::uint8_t block[kInfoBytes] = {};
    {
        std::lock_guard lock(m_mutex);
        if (m_removed)
            return false;
    }
    // Block size, version 1.0, channels, rate, bits, inputs, serial, model, firmware.
    le::StoreU32(block + 0, kInfoBytes);
    le::StoreU16(block + 4, 0x0100);
    le::StoreU16(block + 6, Codec::kChannels);
    le::StoreU32(block + 8, 44100);
    le::StoreU16(block + 12, 16);
    le::StoreU16(block + 14, 3);
    le::StoreU32(block + 16, m_serial);
    std::memcpy(block + 20, kModel, sizeof kModel);
    std::memcpy(block + 36, kFirmware, sizeof kFirmware);
    std::memcpy(out, block, kInfoBytes);
    *returned = kInfoBytes;
    return true;
}
