#pragma once

#include <cstddef>

// An A-weighting filter of its own for checking levels: the analogue
// weighting's poles (20.6, 107.7, 737.9 and 12194 Hz) mapped by the
// bilinear transform at 44.1 kHz, in double precision, 0 dB at 1 kHz.
// Close to the standard below 10 kHz, a little low above.
class AWeighting {
public:
    AWeighting();
    double Process(double x);
    // Mean square of the weighted signal over everything processed so far.
    double MeanSquare() const { return m_count ? m_sumSquares / static_cast<double>(m_count) : 0.0; }
    // Its level in dB re 20 µPa, for a signal in pascals.
    double LevelDb() const;
    // The filter's gain at a frequency, in dB.
    double ResponseDb(double hz) const;

private:
    struct Section {
        double b0, b1, b2, a1, a2;
        double z1 = 0, z2 = 0;
    };
    Section m_sections[3];
    double m_gain = 1.0;
    double m_sumSquares = 0.0;
    std::size_t m_count = 0;
};
