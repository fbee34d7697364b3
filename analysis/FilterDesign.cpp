/*
 * Computes the tap tables of the half-band low-pass and the octave band-passes. Both work with a
 * centre tap of 1, sum the gain from the unrounded taps, and store 16-bit taps with a norm that
 * carries the same scale.
 */
#include "analysis/FilterDesign.h"

#include <cmath>

namespace filterdesign {
namespace {

constexpr float kPiSingle = 3.14159274f;
constexpr double kPiOver80 = 0.039269908175;
// Octave-band constants: the window's step in radians per tap, the band
// edges' half ratio 10^(3/20) and the prototype's width over their spacing.
constexpr double kWindowStep = 0.03141592654;
constexpr double kHalfBand = 1.4125375446227544;
constexpr double kWidthMargin = 1.035;
constexpr double kTopRate = 44100.0;
constexpr double kTwoPi = 6.283185307179586;

// Truncates toward zero; the value must lie within -1 to 1 to fit.
std::int16_t ToTap(float v) { return static_cast<std::int16_t>(static_cast<int>(v * 32767.0f)); }

}  // namespace

HalfbandDesign DesignHalfband()
{
    HalfbandDesign d{};
    float c[kHalfbandTaps];
    c[0] = 1.0f;
    float sum = 1.0f;
    for (int k = 1; k < kHalfbandTaps; ++k) {
        // Taps at even distances from the centre are zero in a half-band filter, so only distances
        // 1, 3, 5 and on are stored, with alternating signs.
        int i = 2 * k - 1;
        float sign = (k % 2 == 1) ? 1.0f : -1.0f;
        float iPi = static_cast<float>(i) * kPiSingle;
        // The window would reach zero at distance 40, just past the last tap at 37.
        float cw = static_cast<float>(std::cos(i * kPiOver80));
        c[k] = sign * 2.0f / iPi * cw * cw * cw * cw;
        sum += 2.0f * c[k];
    }
    d.sum = sum;
    d.norm = sum * 32767.0f;
    for (int k = 0; k < kHalfbandTaps; ++k)
        d.coef[k] = ToTap(c[k]);
    return d;
}

double MidBandHz(int band) { return 1000.0 * std::pow(10.0, 0.3 * (3 - band)); }

OctaveBandDesign DesignOctaveBand(int band)
{
    const double fm = MidBandHz(band), rate = kTopRate / static_cast<double>(1 << band);
    const double lower = fm / kHalfBand, upper = fm * kHalfBand;
    // Both are in radians per sample at the band's own rate, which halves with each band: 5512.5
    // Hz for band 3.
    const double centre = kTwoPi * (upper + lower) / 2.0 / rate;
    const double cutoff = kTwoPi * (upper - lower) / 2.0 * kWidthMargin / rate;
    OctaveBandDesign d{};
    d.coef[0] = ToTap(1.0f);
    d.coef[1] = ToTap(0.0f);
    float sum = 1.0f;
    // Starts at 1 because sin(x) / x is 0 / 0 at the centre; that pair is set above.
    for (int i = 1; i < kBandPairs; ++i) {
        double x = i * cutoff;
        float w = static_cast<float>(std::sin(x) / x);
        float cw = static_cast<float>(std::cos(i * kWindowStep));
        w = w * cw;
        w = w * cw;
        float in = static_cast<float>(std::cos(i * centre)) * w;
        float quad = static_cast<float>(std::sin(i * centre)) * w;
        d.coef[2 * i] = ToTap(in);
        d.coef[2 * i + 1] = ToTap(quad);
        // Sums the prototype's weights, not the shifted taps: that is the gain at the band's
        // centre.
        sum += 2.0f * w;
    }
    d.sum = sum;
    // Half of 32767, since a real tone puts only half its amplitude into the one-sided passband.
    d.norm = sum * 16383.5f;
    return d;
}

}  // namespace filterdesign
