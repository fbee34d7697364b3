/*
 * Computes second-order filter coefficients from a frequency, a Q and a sample rate, divided by a0
 * in advance so that Process needs no division.
 */
#include "jacket/Biquad.h"

#include <cmath>
#include <numbers>

namespace {

struct Terms {
    double cosw, alpha;
};

Terms TermsFor(double hz, double q, double rate)
{
    double w = 2.0 * std::numbers::pi * hz / rate;
    // At a quarter of the rate w is pi/2, so cosw is 0 and alpha is 1 / (2q); q must not be zero.
    return {std::cos(w), std::sin(w) / (2.0 * q)};
}

}  // namespace

Biquad Biquad::LowPass(double hz, double q, double rate)
{
    auto [c, alpha] = TermsFor(hz, q, rate);
    double a0 = 1.0 + alpha;
    Biquad f;
    // The b terms add up to the same 2(1 - c) / a0 as 1 + a1 + a2, so a constant input passes with
    // gain 1.
    f.m_b0 = (1.0 - c) / 2.0 / a0;
    f.m_b1 = (1.0 - c) / a0;
    f.m_b2 = f.m_b0;
    f.m_a1 = -2.0 * c / a0;
    f.m_a2 = (1.0 - alpha) / a0;
    return f;
}

Biquad Biquad::HighPass(double hz, double q, double rate)
{
    auto [c, alpha] = TermsFor(hz, q, rate);
    double a0 = 1.0 + alpha;
    Biquad f;
    f.m_b0 = (1.0 + c) / 2.0 / a0;
    // Cancels the two outer terms for a constant input, which therefore settles to zero.
    f.m_b1 = -(1.0 + c) / a0;
    f.m_b2 = f.m_b0;
    f.m_a1 = -2.0 * c / a0;
    f.m_a2 = (1.0 - alpha) / a0;
    return f;
}

Biquad Biquad::BandPass(double hz, double q, double rate)
{
    auto [c, alpha] = TermsFor(hz, q, rate);
    double a0 = 1.0 + alpha;
    Biquad f;
    f.m_b0 = alpha / a0;
    f.m_b1 = 0.0;
    f.m_b2 = -alpha / a0;
    f.m_a1 = -2.0 * c / a0;
    f.m_a2 = (1.0 - alpha) / a0;
    return f;
}

void Biquad::Retune(const Biquad& other)
{
    m_b0 = other.m_b0;
    m_b1 = other.m_b1;
    m_b2 = other.m_b2;
    m_a1 = other.m_a1;
    m_a2 = other.m_a2;
}
