/*
 * Decodes command words into register values, keeps each channel's routing and fine gain beside
 * them, and answers each write with a text for the trace. Write is the way in; GainDb, IsSetUp and
 * the inline queries read the state it leaves, so their answers follow the latest writes. Nothing
 * here locks, so the caller must keep writes and queries apart.
 */
#include "jacket/Codec.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// The set-up registers and the values they work with.
struct SetupValue {
    std::uint8_t address;
    std::uint8_t value;
};
constexpr SetupValue kWorking[] = {{0x08, 0x00}, {0x0A, 0x00}, {0x0D, 0xFE}, {0x0E, 0x0A}, {0x10, 0x20}, {0x12, 0x0F},
                                   {0x15, 0x83}, {0x16, 0x00}, {0x18, 0x7C}, {0x1A, 0x00}, {0x1C, 0x32}};

std::string Hex(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

std::string Db(double db)
{
    char text[32];
    std::snprintf(text, sizeof text, "%gdB", db);
    return text;
}

}  // namespace

void Codec::Reset()
{
    std::fill(std::begin(m_registers), std::end(m_registers), std::uint8_t{0});
    std::fill(std::begin(m_routing), std::end(m_routing), std::uint8_t{0});
    // 195 is 0 dB for FineDb; a zero here, as in the other registers, would mean -97.5 dB.
    std::fill(std::begin(m_fine), std::end(m_fine), std::uint8_t{195});
    m_written = 0;
    m_lastWord = 0;
}

double Codec::CoarseDb(std::uint8_t routing)
{
    switch ((routing >> 4) & 0x7) {
    case 1:
        return 13.0;
    case 3:
        return 18.0;
    case 5:
        return 28.0;
    case 7:
        return 33.0;
    default:
        return 0.0;
    }
}

double Codec::GainDb(int channel) const { return CoarseDb(m_routing[channel]) + FineDb(m_fine[channel]); }

bool Codec::IsSetUp() const
{
    // Four of the working values are 0x00, which is also what Reset leaves, so the written bit
    // tells a register that was set from one that was not. A later write of another value makes
    // this false again.
    return std::all_of(std::begin(kWorking), std::end(kWorking), [this](const SetupValue& s) {
        return (m_written & (1u << s.address)) && m_registers[s.address] == s.value;
    });
}

std::string Codec::Write(std::uint16_t word)
{
    m_lastWord = word;
    auto address = static_cast<std::uint8_t>(word >> 8);
    auto value = static_cast<std::uint8_t>(word & 0xFF);
    if (address >= 0x20)
        return "codec: no register " + Hex(address, 2) + ", ignored";
    // The bound above keeps the index inside the array and the shift below 32. Word 0x0431 gives
    // address 0x04 and value 0x31: input A on, preamplifier, coarse code 3 for 18 dB. With 0x01D7
    // (fine 215, 10 dB) the channel's gain is 28 dB.
    m_registers[address] = value;
    m_written |= 1u << address;
    switch (address) {
    case 0x01:
    case 0x03: {
        int channel = address == 0x01 ? 0 : 1;
        m_fine[channel] = value;
        return std::string("level ") + (channel ? "B" : "A") + " fine=" + std::to_string(value) + " " +
            Db(FineDb(value)) + " gain=" + Db(GainDb(channel));
    }
    case 0x04:
    case 0x06: {
        int channel = address == 0x04 ? 0 : 1;
        m_routing[channel] = value;
        unsigned code = (value >> 4) & 0x7;
        bool reserved = code == 2 || code == 4 || code == 6;
        return std::string("routing ") + (channel ? "B" : "A") + " input=" + ((value & 0x0F) ? "on" : "off") +
            " source=" + ((value & 0x80) ? "line" : "preamp") + " coarse=" + Db(CoarseDb(value)) +
            (reserved ? "(reserved code)" : "") + " gain=" + Db(GainDb(channel));
    }
    default:
        break;
    }
    bool known = std::any_of(std::begin(kWorking), std::end(kWorking),
                             [address](const SetupValue& s) { return s.address == address; });
    if (!known)
        return "codec: register " + Hex(address, 2) + "=" + Hex(value, 2) + " has no use, kept";
    return "setup " + Hex(address, 2) + "=" + Hex(value, 2) + (IsSetUp() ? " codec set up" : "");
}
