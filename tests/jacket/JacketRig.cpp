/*
 * Turns register numbers and plain values into the driver's raw control codes and little-endian
 * byte blocks, and sends them through one open handle. A register call goes from number to
 * position to code, while a sample read passes channel A's buffer as the input argument and
 * channel B's as the output. The constructor attaches the jacket before it opens the driver, and
 * samples need a format first, which SetUp supplies.
 */
#include "tests/jacket/JacketRig.h"

#include <gtest/gtest.h>

// The handle is declared after the jacket and so is destroyed first: the driver is closed before
// the jacket goes.
JacketRig::JacketRig(const std::string& source, Jacket::Pace pace, const std::string& trace)
{
    JacketOptions options;
    options.source = source;
    options.pace = pace;
    options.tracePath = trace;
    std::string error;
    m_jacket = Jacket::Create(options, error);
    EXPECT_TRUE(m_jacket) << error;
    EXPECT_TRUE(m_jacket->Attach(&error)) << error;
    m_handle = DriverHandle::Open("KDX1:", DriverHandle::kRead, 0, DriverHandle::kOpenExisting);
    EXPECT_TRUE(m_handle.IsValid());
}

// The open runs before the old handle is replaced, so it works after a detach and a new attach,
// not while the first exclusive open is still live.
bool JacketRig::Reopen()
{
    m_handle = DriverHandle::Open("KDX1:", DriverHandle::kRead, 0, DriverHandle::kOpenExisting);
    return m_handle.IsValid();
}

// Register 7 is at position 5, so its write code is 0x80002400 + 4 * 5 = 0x80002414. A number
// outside the table gives -1.
int JacketRig::PositionOf(int reg)
{
    constexpr int regs[] = {0, 1, 2, 3, 6, 7, 8, 9, 10, 12, 13, 14, 15};
    for (int p = 0; p < 13; ++p)
        if (regs[p] == reg)
            return p;
    return -1;
}

bool JacketRig::Write(int position, std::uint16_t value)
{
    std::uint8_t in[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    std::uint32_t returned = 0;
    return m_handle.IoControl(0x80002400 + 4 * static_cast<std::uint32_t>(position), in, 2, nullptr, 0, &returned);
}

bool JacketRig::WriteReg(int reg, std::uint16_t value) { return Write(PositionOf(reg), value); }

bool JacketRig::ReadReg(int reg, std::uint16_t& value)
{
    std::uint8_t out[2] = {};
    std::uint32_t returned = 0;
    if (!m_handle.IoControl(0x80002600 + 4 * static_cast<std::uint32_t>(PositionOf(reg)), nullptr, 0, out, 2,
                            &returned))
        return false;
    value = static_cast<std::uint16_t>(out[0] | (out[1] << 8));
    return returned == 2;
}

// Channels fill bytes 0-3, the two enables bytes 4 and 5, frames bytes 8-11: 4410 is 0x113A,
// stored as 3A 11 00 00. The casts to unsigned let negative test values be split into bytes too.
bool JacketRig::Format(std::int32_t channels, std::uint8_t a, std::uint8_t b, std::int32_t frames)
{
    std::uint8_t block[12] = {};
    for (int i = 0; i < 4; ++i) {
        block[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(channels) >> (8 * i));
        block[8 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(frames) >> (8 * i));
    }
    block[4] = a;
    block[5] = b;
    std::uint32_t returned = 0;
    return m_handle.IoControl(0x80002800, block, 12, nullptr, 0, &returned);
}

void JacketRig::SetUp(std::uint16_t routingA, std::uint16_t routingB, std::uint16_t select)
{
    EXPECT_TRUE(WriteReg(1, routingA));
    EXPECT_TRUE(WriteReg(1, routingB));
    EXPECT_TRUE(WriteReg(7, select));
    EXPECT_TRUE(WriteReg(1, 0x1C3));
    EXPECT_TRUE(WriteReg(1, 0x3C3));
    for (std::uint16_t w : {0x0800, 0x0A00, 0x0DFE, 0x0E0A, 0x1020, 0x120F, 0x1583, 0x1600, 0x187C, 0x1A00, 0x1C32})
        EXPECT_TRUE(WriteReg(1, w));
    EXPECT_TRUE(Format(2, 1, 1, 4410));
    // A marker that reads back until the codec is lost or the jacket detached.
    EXPECT_TRUE(WriteReg(10, 0xB1B1));
}

bool JacketRig::Read(std::vector<std::int16_t>* a, std::vector<std::int16_t>* b, std::size_t frames)
{
    if (a)
        a->resize(frames);
    if (b)
        b->resize(frames);
    auto bytes = static_cast<std::uint32_t>(frames * 2);
    std::uint32_t returned = 0;
    return m_handle.IoControl(0x80002808, a ? a->data() : nullptr, a ? bytes : 0, b ? b->data() : nullptr,
                              b ? bytes : 0, &returned);
}

double JacketRig::MeanSquareA(int reads)
{
    std::vector<std::int16_t> a;
    double sum = 0.0;
    for (int r = 0; r < reads; ++r) {
        EXPECT_TRUE(Read(&a, nullptr, 4410));
        for (std::int16_t s : a)
            sum += static_cast<double>(s) * s;
    }
    return sum / (4410.0 * reads);
}
