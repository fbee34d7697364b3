#pragma once

#include <cstdint>

// Noise-dose arithmetic for one exchange rate: the per-block dose term and
// the interval's dose figures. Rates other than 4 and 5 count as 3.
class CDoseRule {
public:
    struct Figures {
        float avgLevel;       // dB
        float exposure;       // Pa²h
        float projectedDose;  // percent
        float dose;           // percent
    };

    explicit CDoseRule(int exchangeRate);

    int ExchangeRate() const { return rate; }
    // Level multiplier K and exponent factor k: K·k = 1, and 10^(rate·k) = 2
    // for rates 4 and 5 (10^0.3 for 3).
    double K() const { return levelFactor; }
    double k() const { return exponent; }

    // 10^(L·k): the block's contribution to the dose sum at interval Leq L.
    double Term(float level) const;
    // doseSum over blocks (treated as 1 when 0, where doseSum is 0 too),
    // A-weighted run Leq eqA and the criterion level.
    Figures Compute(double doseSum, std::int32_t blocks, float eqA, float criterion) const;
    // The 8-hour time-weighted average: avgLevel over blocks normalised to
    // 8 hours with the exchange rate (K·log10 of the elapsed fraction of
    // 8 hours added), so that a criterion-level TWA is a 100 % dose.
    float EightHourAverage(float avgLevel, std::int32_t blocks) const;

private:
    int rate;
    double levelFactor;
    double exponent;
};
