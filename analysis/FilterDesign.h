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
inline constexpr int kOctaveBands = 9;  // 8 kHz down to 31.5 Hz, line k at 44 100 / 2^k Hz

// Exact mid-band frequency of band k (0 = 8 kHz): 1000·10^(3(3 - k)/10) Hz.
double MidBandHz(int band);
// Complex band-pass of band k at its line's rate: a windowed-sinc
// prototype shifted to the middle of the band's edges fm·10^(±3/20), half
// as wide as they lie apart and 3.5 % more, so the edges sit in the
// roll-off's shoulder.
OctaveBandDesign DesignOctaveBand(int band);

}  // namespace filterdesign
