// The optimised analyzer against the plain model, bit for bit.
#include "analysis/LevelAnalyzer.h"
#include "tests/analysis/ReferenceAnalyzer.h"
#include "tests/analysis/Signals.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Noise whose level wanders over 80 dB, with stretches of silence, of
// clipped full-scale square waves and of DC, so that every path, the
// decimators' saturation and the readers' overruns all get exercised.
class Program {
public:
    signals::Block Next(int block)
    {
        signals::Block b(CLevelAnalyzer::kBlockSamples);
        int phase = (block / 150) % 5;
        for (auto& v : b) {
            float s = 0.0f;
            switch (phase) {
            case 0:
                s = m_noise(m_rng) * std::pow(10.0f, static_cast<float>(block % 40) / 10.0f);
                break;
            case 1:
                s = 0.0f;
                break;
            case 2:
                s = (m_n / 37) % 2 ? 32767.0f : -32768.0f;
                break;
            case 3:
                s = -20000.0f + m_noise(m_rng);
                break;
            default:
                s = m_noise(m_rng) * 3000.0f;
                break;
            }
            ++m_n;
            v = static_cast<std::int16_t>(std::clamp(s, -32768.0f, 32767.0f));
        }
        return b;
    }

private:
    std::mt19937 m_rng{42};
    std::normal_distribution<float> m_noise{0.0f, 3.0f};
    long m_n = 0;
};

void ExpectSameRecord(const IntervalRecord& got, const IntervalRecord& want, int interval)
{
    ASSERT_EQ(std::memcmp(&got, &want, kRecordBlockSize), 0)
        << "interval " << interval << ": LAeqs " << got.levelA.eqs << " vs " << want.levelA.eqs << ", band 8 eq "
        << got.bandEq[8] << " vs " << want.bandEq[8];
    EXPECT_EQ(got.next, nullptr);
    EXPECT_EQ(got.prev, nullptr);
}

TEST(Reference, OptimisedAnalyzerMatchesThePlainModelBitForBit)
{
    CLevelAnalyzer fast;
    reference::Analyzer plain;
    Program program;
    IntervalRecord a{}, b{};
    constexpr int kBlocks = 3000;  // 30 s: the unused readers' caps, and writes ending at the ring's end
    for (int block = 0; block < kBlocks; ++block) {
        if (block == 1200) {
            fast.SetCalibration(42.8f);
            plain.SetCalibration(42.8f);
        }
        if (block == 1700) {
            fast.SetDoseParameters(90.0f, 40.0f, 3);
            plain.SetDose(90.0f, 40.0f, 3);
        }
        if (block == 2300) {
            fast.Reset();
            plain.Reset();
        }
        signals::Block x = program.Next(block);
        fast.ProcessBlock(x.data());
        plain.ProcessBlock(x.data());
        for (int k = 0; k < kBandCount; ++k) {
            float e = fast.BlockBandEnergy(k);
            ASSERT_EQ(std::memcmp(&plain.E[k], &e, sizeof e), 0) << "block " << block << " band " << k;
        }
        if (block % 10 == 9) {
            fast.FinishInterval(a);
            plain.FinishInterval(b);
            ExpectSameRecord(a, b, block / 10);
        }
    }
}

}  // namespace
