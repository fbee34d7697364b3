#pragma once

#include "jacket/PinkNoise.h"
#include "jacket/Random.h"
#include "jacket/SignalSource.h"

// Steady broadband noise, `noise:pink:DB` or `noise:white:DB`; the level is
// the unweighted level over the whole band.
class NoiseSource : public SignalSource {
public:
    enum class Colour { Pink, White };
    NoiseSource(std::string name, Colour colour, double db, std::uint64_t seed);
    void Generate(float* pascals, std::size_t count) override;

private:
    Colour m_colour;
    double m_rms;  // Pa
    PinkNoise m_pink;
    Random m_white;
};
