#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// A meter as the standard draws it, to hold the analyzer against: the
// analogue A and C weightings (poles 20.6, 107.7, 737.9 and 12 194 Hz, 0 dB
// at 1 kHz) integrated exactly, section by section, over the straight line
// between samples at four steps a sample; exponential Fast (125 ms) and
// Slow (1 s) averages per sample; every filter starts from rest. Levels in
// dB of squared sample units, as the analyzer's at calibration 0 with the
// weighting corrections taken off.
namespace ideal {

enum Weighting { A = 0, C = 1, Z = 2 };

// The figures of one stretch of samples [from, to), from a meter that heard
// every sample from the first.
struct Figures {
    double fastMax[3], slowMax[3];
    double peak[3];                   // highest squared weighted value
    double leq[3];                    // mean square over the stretch
    std::vector<double> intervalLeq;  // A, per 4410 samples of the stretch
};

Figures Measure(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to);

inline double Db(double meanSquare) { return 10.0 * std::log10(meanSquare + 0.00005); }

}  // namespace ideal
