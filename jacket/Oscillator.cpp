/*
 * Keeps the phasor that Next turns by a fixed angle per sample; SetFrequency replaces just that
 * angle, so the wave continues without a jump.
 */
#include "jacket/Oscillator.h"

#include <cmath>
#include <numbers>

Oscillator::Oscillator(double hz, double rate, double phase) : m_sin(std::sin(phase)), m_cos(std::cos(phase))
{
    SetFrequency(hz, rate);
}

void Oscillator::SetFrequency(double hz, double rate)
{
    double w = 2.0 * std::numbers::pi * hz / rate;
    m_stepSin = std::sin(w);
    m_stepCos = std::cos(w);
}

void Oscillator::Renormalise()
{
    m_count = 0;
    // Dividing both parts by the length keeps the phase.
    double r = std::sqrt(m_sin * m_sin + m_cos * m_cos);
    m_sin /= r;
    m_cos /= r;
}
