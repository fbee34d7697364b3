#pragma once

#include <cstdint>
#include <string>

// The jacket's audio codec as its command port sees it. Each 16-bit word
// carries a codec register in its high byte and the value in its low byte:
//   0x01, 0x03  fine gain of channel A, B: value 195 + 2r gives r dB
//               (steps of 0.5 dB; below 195 attenuates)
//   0x04, 0x06  routing of channel A, B: bits 0-3 switch the input on
//               (0 mutes it), bits 4-6 the coarse gain (0, 1, 3, 5, 7 give
//               0, 13, 18, 28, 33 dB; 2, 4, 6 are reserved and give 0 dB),
//               bit 7 takes the line input instead of the preamplifier
//   0x08 ... 0x1C  the set-up registers; the converters run only while all
//               eleven hold their working values
// A power cycle (or a lost set-up) returns every register to zero, with
// the fine gains at 0 dB: the codec is then silent until set up again.
class Codec {
public:
    static constexpr int kChannels = 2;

    Codec() { Reset(); }
    void Reset();

    // Takes one command word; the text says what it did, for the trace.
    std::string Write(std::uint16_t word);

    bool IsSetUp() const;
    bool IsOn(int channel) const { return (m_routing[channel] & 0x0F) != 0; }
    bool TakesLine(int channel) const { return (m_routing[channel] & 0x80) != 0; }
    // Total gain of a channel in dB: coarse plus fine.
    double GainDb(int channel) const;
    std::uint16_t LastWord() const { return m_lastWord; }

    static double CoarseDb(std::uint8_t routing);
    static double FineDb(std::uint8_t fine) { return (static_cast<int>(fine) - 195) / 2.0; }

private:
    std::uint8_t m_registers[0x20];
    std::uint8_t m_routing[kChannels];
    std::uint8_t m_fine[kChannels];
    std::uint32_t m_written = 0;  // one bit per register written since the reset
    std::uint16_t m_lastWord = 0;
};
