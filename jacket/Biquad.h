#pragma once

// A second-order filter section in double precision (transposed direct
// form II), with the usual low-pass, high-pass and band-pass designs.
class Biquad {
public:
    static Biquad LowPass(double hz, double q, double rate = 44100.0);
    static Biquad HighPass(double hz, double q, double rate = 44100.0);
    // Peak gain 1 at the centre frequency.
    static Biquad BandPass(double hz, double q, double rate = 44100.0);

    double Process(double x)
    {
        double y = m_b0 * x + m_z1;
        m_z1 = m_b1 * x - m_a1 * y + m_z2;
        m_z2 = m_b2 * x - m_a2 * y;
        return y;
    }
    // New coefficients, keeping the state (for filters that glide).
    void Retune(const Biquad& other);

private:
    double m_b0 = 1, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    double m_z1 = 0, m_z2 = 0;
};
