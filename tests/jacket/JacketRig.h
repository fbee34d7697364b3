#pragma once

#include "jacket/Jacket.h"
#include "platform/kernel/DriverHandle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A jacket attached with its driver open, spoken to in raw control codes.
class JacketRig {
public:
    explicit JacketRig(const std::string& source, Jacket::Pace pace = Jacket::Pace::Fast,
                       const std::string& trace = {});

    Jacket& jacket() { return *m_jacket; }
    DriverHandle& handle() { return m_handle; }

    // Opens the driver again, as after the jacket was plugged in again.
    bool Reopen();
    bool Write(int position, std::uint16_t value);
    bool WriteReg(int reg, std::uint16_t value);  // by register number
    bool ReadReg(int reg, std::uint16_t& value);
    bool Format(std::int32_t channels, std::uint8_t a, std::uint8_t b, std::int32_t frames);
    // Routing words for both channels, the select, 0 dB levels, the set-up words.
    void SetUp(std::uint16_t routingA = 0x040F, std::uint16_t routingB = 0x060F, std::uint16_t select = 1);
    // Reads `frames` of both buffers (either may be skipped); false on failure.
    bool Read(std::vector<std::int16_t>* a, std::vector<std::int16_t>* b, std::size_t frames);
    // Mean square in counts² of channel A over `reads` reads of 4410.
    double MeanSquareA(int reads);

    static int PositionOf(int reg);

private:
    std::unique_ptr<Jacket> m_jacket;
    DriverHandle m_handle;
};
