#include "analysis/DoseRule.h"

#include <cmath>

namespace {

constexpr double kEpsilon = 0.00005;
// Hours per 10 ms block, and the fraction of 8 hours per block.
constexpr double kHoursPerBlock = 2.777777777777778e-6;
constexpr double kEightHoursPerBlock = 3.4722222222222224e-7;
// The reference sound pressure, 20 µPa, squared: 0 dB in Pa².
constexpr double kReferencePa2 = 20e-6 * 20e-6;

}  // namespace

CDoseRule::CDoseRule(int exchangeRate) : rate(exchangeRate)
{
    switch (exchangeRate) {
    case 4:
        levelFactor = static_cast<double>(13.288f);
        exponent = 0.07525586995785671;
        break;
    case 5:
        levelFactor = static_cast<double>(16.61f);
        exponent = 0.060204695966285374;
        break;
    default:
        levelFactor = 10.0;
        exponent = 0.1;
        break;
    }
}

double CDoseRule::Term(float level) const { return std::pow(10.0, static_cast<double>(level) * exponent); }

CDoseRule::Figures CDoseRule::Compute(double doseSum, std::int32_t blocks, float eqA, float criterion) const
{
    // With no block the sum is empty as well: an elapsed time of nothing
    // reads as silence over one block, finite, rather than 0/0.
    double divisor = blocks > 0 ? static_cast<double>(blocks) : 1.0;
    Figures f{};
    f.avgLevel = static_cast<float>(levelFactor * std::log10((doseSum + kEpsilon) / divisor));
    f.exposure = static_cast<float>(std::pow(10.0, static_cast<double>(eqA) * 0.1) * kReferencePa2 *
                                    static_cast<double>(blocks) * kHoursPerBlock);
    float above = f.avgLevel - criterion;
    f.projectedDose = static_cast<float>(100.0 * std::pow(10.0, static_cast<double>(above) * exponent));
    float scaled = static_cast<float>(blocks) * f.projectedDose;
    f.dose = static_cast<float>(static_cast<double>(scaled) * kEightHoursPerBlock);
    return f;
}

float CDoseRule::EightHourAverage(float avgLevel, std::int32_t blocks) const
{
    // Needs blocks above 0, as log10(0) is minus infinity. Four hours at 90 dB with rate 5 give 90
    // - 5 = 85 dB.
    return static_cast<float>(static_cast<double>(avgLevel) +
                              levelFactor * std::log10(static_cast<double>(blocks) * kEightHoursPerBlock));
}
