#pragma once

#include <cstdint>

// Closed-form designs of the analyzer's two FIR filters, run once at
// construction. Taps are scaled to 16 bits for the integer MAC loops; the
// float normaliser restores the design gain.
namespace filterdesign {

inline constexpr int kHalfbandTaps = 20;  // centre, then odd distances 1, 3, ..., 37
inline constexpr int kBandPairs = 50;     // (in-phase, quadrature) for distances 0..49

struct HalfbandDesign {
    std::int16_t coef[kHalfbandTaps];
    float sum;   // 1 + 2·Σ ck, the design's gain at zero frequency
    float norm;  // sum × 32767
};

struct OctaveBandDesign {
    std::int16_t coef[2 * kBandPairs];  // I0, Q0, I1, Q1, ...
    float sum;                          // 1 + 2·Σ window weights
    float norm;                         // sum × 16383.5, so I² + Q² of a centre tone is its amplitude²
};

// Half-band low-pass, cut-off at a quarter of the input rate, cos⁴ window.
HalfbandDesign DesignHalfband();
// Complex band-pass: windowed-sinc prototype shifted to 0.3848 of Nyquist.
OctaveBandDesign DesignOctaveBand();

}  // namespace filterdesign
