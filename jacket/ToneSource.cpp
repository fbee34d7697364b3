/*
 * Fills each block with successive oscillator values times a fixed peak amplitude, √2 times the
 * level's pressure: 94 dB peaks near 1.417 Pa.
 */
#include "jacket/ToneSource.h"

#include <cmath>

ToneSource::ToneSource(std::string name, double hz, double db)
    : m_oscillator(hz), m_amplitude(std::sqrt(2.0) * PressureOf(db))
{
    SetName(std::move(name));
}

void ToneSource::Generate(float* pascals, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        pascals[i] = static_cast<float>(m_amplitude * m_oscillator.Next());
}
