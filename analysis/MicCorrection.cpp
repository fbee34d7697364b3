/*
 * Designs and runs an FIR filter that evens out a microphone's frequency response and applies a
 * gain. The constructor samples the target curve on a frequency grid, turns it into a
 * minimum-phase impulse response by FFT, and keeps the shortest cut of it that meets the
 * tolerance. Process then convolves the signal with those taps, carrying the last samples over in
 * m_line, so blocks of one signal must arrive in order. ProcessCounts wraps Process for 16-bit
 * samples and shares that history.
 */
#include "analysis/MicCorrection.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

using Complex = std::complex<double>;

// The grid the filter is designed on: 2.7 Hz apart at 44.1 kHz.
constexpr std::size_t kGrid = 16384;
// The constructor doubles the length from here.
constexpr std::size_t kFewestTaps = 128;

// In-place radix-2 FFT; inverse without the 1/N.
void Fft(std::vector<Complex>& a, bool inverse)
{
    // The size must be a power of two, for the bit reversal as well as the butterflies.
    const std::size_t n = a.size();
    // j counts in bit-reversed order beside i: for n = 8 it runs 4, 2, 6, 1 and so on. Swapping
    // only when i < j exchanges each pair once; a second swap would undo the first.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = 2.0 * std::numbers::pi / static_cast<double>(len) * (inverse ? 1.0 : -1.0);
        const Complex step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            Complex w(1.0, 0.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const Complex u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

// The minimum-phase impulse response of a magnitude given in dB on the
// grid's frequencies 0..N/2, through the folded real cepstrum.
std::vector<double> MinimumPhase(const std::vector<double>& db)
{
    std::vector<Complex> c(kGrid);
    for (std::size_t k = 0; k <= kGrid / 2; ++k) {
        // From dB to the natural logarithm of the magnitude: 20 dB becomes ln 10 = 2.303.
        const double logMagnitude = db[k] * std::numbers::ln10 / 20.0;
        c[k] = logMagnitude;
        // Mirrors the spectrum so that the cepstrum comes out real; bins 0 and N/2 have no
        // partner.
        if (k > 0 && k < kGrid / 2)
            c[kGrid - k] = logMagnitude;
    }
    Fft(c, true);
    for (auto& v : c)
        v /= static_cast<double>(kGrid);
    // Folds the negative-time half onto the positive one. That keeps the log magnitude and adds
    // the minimum phase as the imaginary part after the next transform. Entries 0 and N/2 must
    // stay single.
    for (std::size_t n = 1; n < kGrid / 2; ++n) {
        c[n] *= 2.0;
        c[kGrid - n] = 0.0;
    }
    Fft(c, false);
    for (auto& v : c)
        v = std::exp(v);
    Fft(c, true);
    std::vector<double> h(kGrid);
    for (std::size_t n = 0; n < kGrid; ++n)
        h[n] = c[n].real() / static_cast<double>(kGrid);
    return h;
}

}  // namespace

std::vector<double> MicCorrection::ThirdOctaves()
{
    std::vector<double> f;
    // 30 exact mid-band frequencies, from 1000 · 10^-1.7 = 19.95 Hz to 1000 · 10^1.2 = 15849 Hz.
    for (int k = -17; k <= 12; ++k)
        f.push_back(1000.0 * std::pow(10.0, k / 10.0));
    return f;
}

// Inverts the deviation: +2 dB at a frequency, with a gain of 0, asks the filter for -2 dB there.
double MicCorrection::TargetDb(double frequency) const { return m_gainDb - m_response.DeviationAt(frequency); }

MicCorrection::MicCorrection(const MicResponse& response, double gainDb) : m_response(response), m_gainDb(gainDb)
{
    std::vector<double> db(kGrid / 2 + 1);
    // Bin 0 is looked up at 1 Hz instead of 0.
    for (std::size_t k = 0; k < db.size(); ++k)
        db[k] = TargetDb(std::max(1.0, static_cast<double>(k) * kRate / kGrid));
    const std::vector<double> h = MinimumPhase(db);
    const std::vector<double> thirds = ThirdOctaves();
    // The shortest filter that follows the target; its tail faded out
    // over the last quarter, so that the cut leaves no ripple.
    for (std::size_t taps = kFewestTaps; taps <= kMostTaps; taps *= 2) {
        m_taps.assign(taps, 0.0f);
        const std::size_t fade = taps / 4;
        for (std::size_t n = 0; n < taps; ++n) {
            double w = 1.0;
            // With 128 taps the fade starts at n = 96 with weight 1 and is down to about 0.002 at
            // n = 127.
            if (n >= taps - fade)
                w = 0.5 + 0.5 * std::cos(std::numbers::pi * static_cast<double>(n - (taps - fade)) / fade);
            m_taps[n] = static_cast<float>(h[n] * w);
        }
        m_worst = 0.0;
        for (double f : thirds)
            m_worst = std::max(m_worst, std::fabs(ResponseDb(f) - TargetDb(f)));
        // If no length meets the tolerance, the last one tried stays in use and m_worst holds its
        // error.
        if (m_worst <= kTolerance)
            break;
    }
    m_reversed.assign(m_taps.rbegin(), m_taps.rend());
    // Starts from silence: one sample fewer than the taps, which is what the first output needs
    // besides its own input.
    m_line.assign(m_taps.size() - 1, 0.0f);
}

double MicCorrection::ResponseDb(double frequency) const
{
    Complex sum = 0.0;
    const double w = 2.0 * std::numbers::pi * frequency / kRate;
    // Evaluates the transform of the stored float taps directly, so fading and rounding are
    // included in the check.
    for (std::size_t n = 0; n < m_taps.size(); ++n)
        sum += static_cast<double>(m_taps[n]) * std::polar(1.0, -w * static_cast<double>(n));
    return 20.0 * std::log10(std::abs(sum));
}

void MicCorrection::Process(float* samples, std::size_t count)
{
    const std::size_t history = m_taps.size() - 1;
    m_line.resize(history);
    // The input is copied behind the history first, which is why the outputs can overwrite samples
    // in place.
    m_line.insert(m_line.end(), samples, samples + count);
    const float* h = m_reversed.data();
    const std::size_t taps = m_reversed.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The window ends at new sample i. With the taps reversed, the oldest sample meets the
        // last tap and both arrays are read forwards.
        const float* x = m_line.data() + i;
        // Four sums side by side, so that the loop keeps the processor busy.
        float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
        std::size_t j = 0;
        for (; j + 4 <= taps; j += 4) {
            s0 += h[j] * x[j];
            s1 += h[j + 1] * x[j + 1];
            s2 += h[j + 2] * x[j + 2];
            s3 += h[j + 3] * x[j + 3];
        }
        for (; j < taps; ++j)
            s0 += h[j] * x[j];
        samples[i] = (s0 + s1) + (s2 + s3);
    }
    // Keeps the newest samples for the next call, so splitting a signal into blocks doesn't change
    // the output.
    m_line.erase(m_line.begin(), m_line.end() - static_cast<std::ptrdiff_t>(history));
}

void MicCorrection::ProcessCounts(std::int16_t* samples, std::size_t count)
{
    m_floats.assign(samples, samples + count);
    Process(m_floats.data(), count);
    // Clamped before narrowing, since a gain can push a sample out of range: 40000 becomes 32767
    // instead of wrapping to a negative value.
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::int16_t>(std::lrint(std::clamp(m_floats[i], -32768.0f, 32767.0f)));
}
