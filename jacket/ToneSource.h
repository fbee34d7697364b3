#pragma once

#include "jacket/Oscillator.h"
#include "jacket/SignalSource.h"

// A steady sine: `tone:HZ:DB`, and the acoustic calibrators (1 kHz at 94 or
// 114 dB).
class ToneSource : public SignalSource {
public:
    ToneSource(std::string name, double hz, double db);
    void Generate(float* pascals, std::size_t count) override;

private:
    Oscillator m_oscillator;
    double m_amplitude;  // Pa, peak
};
