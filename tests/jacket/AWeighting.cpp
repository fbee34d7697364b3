/*
 * Runs samples through three second-order sections in series and sums the squares of the output
 * for the level. The constructor places the poles, then uses ResponseDb to set the gain.
 */
#include "tests/jacket/AWeighting.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace {

constexpr double kRate = 44100.0;

// Bilinear image of a real pole at -w: for 20.6 Hz, w is about 129.4 and the result about 0.9971.
double Pole(double hz)
{
    double w = 2.0 * std::numbers::pi * hz;
    return (2.0 * kRate - w) / (2.0 * kRate + w);
}

}  // namespace

AWeighting::AWeighting()
{
    double p1 = Pole(20.598997), p2 = Pole(107.65265), p3 = Pole(737.86223), p4 = Pole(12194.217);
    // Numerator 1, -2, 1 is a double zero at 0 Hz; the third section's 1, 2, 1 puts one at half
    // the sample rate.
    m_sections[0] = {1.0, -2.0, 1.0, -2.0 * p1, p1 * p1};
    m_sections[1] = {1.0, -2.0, 1.0, -(p2 + p3), p2 * p3};
    m_sections[2] = {1.0, 2.0, 1.0, -2.0 * p4, p4 * p4};
    // The gain must be 1 while the sections are measured, or it would enter its own correction.
    m_gain = 1.0;
    m_gain = 1.0 / std::pow(10.0, ResponseDb(1000.0) / 20.0);
}

double AWeighting::ResponseDb(double hz) const
{
    std::complex<double> z = std::polar(1.0, 2.0 * std::numbers::pi * hz / kRate);
    std::complex<double> h = m_gain;
    for (const Section& s : m_sections)
        h *= (s.b0 + s.b1 / z + s.b2 / (z * z)) / (1.0 + s.a1 / z + s.a2 / (z * z));
    return 20.0 * std::log10(std::abs(h));
}

double AWeighting::Process(double x)
{
    double y = x * m_gain;
    for (Section& s : m_sections) {
        double out = s.b0 * y + s.z1;
        // z1 takes the old z2, so it has to be updated first.
        s.z1 = s.b1 * y - s.a1 * out + s.z2;
        s.z2 = s.b2 * y - s.a2 * out;
        y = out;
    }
    m_sumSquares += y * y;
    ++m_count;
    return y;
}

// Before any sample, or after pure silence, the mean is 0 and the result is minus infinity.
double AWeighting::LevelDb() const { return 10.0 * std::log10(MeanSquare() / (20e-6 * 20e-6)); }
