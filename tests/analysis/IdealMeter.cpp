/*
 * Works out reference sound levels from raw samples in double precision. Measure runs the line
 * between samples, in four steps, through an A and a C filter, both chains of one-pole sections,
 * while Z takes the samples as they are. The squares feed running averages, maxima and means.
 * Sections remember their last input and output, so steps must go in time order and a new
 * measurement needs new filters.
 */
#include "tests/analysis/IdealMeter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace ideal {
namespace {

constexpr double kRate = 44100.0;
constexpr int kSteps = 4;
constexpr double kStep = 1.0 / (kRate * kSteps);
// The outer two serve both weightings, twice each; the middle two are added for A. The filters
// pick them by index, so the order matters.
constexpr double kPoles[4] = {20.598997, 107.65265, 737.86223, 12194.217};

// dy/dt = ω (u - y) over one step, the input on a straight line from its
// value at the step's start to u: exact for such an input.
class LowPass {
public:
    // m_decay is computed from m_wh, so m_wh must stay declared first.
    explicit LowPass(double hz) : m_wh(2.0 * std::numbers::pi * hz * kStep), m_decay(std::exp(-m_wh)) {}
    double Step(double u)
    {
        const double lag = (u - m_u) / m_wh;  // the slope's lag behind the line
        // On a steady ramp the output trails the input by lag. What the old output was off that
        // trailing line, m_y - (m_u - lag), dies away by m_decay. m_u is replaced afterwards
        // because lag and this line need the old input.
        m_y = u - lag + (m_y - m_u + lag) * m_decay;
        m_u = u;
        return m_y;
    }

private:
    double m_wh, m_decay;
    double m_u = 0.0, m_y = 0.0;
};

// s / (s + ω): the input less its low-pass.
class HighPass {
public:
    explicit HighPass(double hz) : m_low(hz) {}
    double Step(double u) { return u - m_low.Step(u); }

private:
    LowPass m_low;
};

// Gives the gain at 1000 Hz that the filter is normalised by; its poles must match the sections
// the signal goes through.
std::complex<double> Response(Weighting w, double hz)
{
    std::complex<double> s(0.0, 2.0 * std::numbers::pi * hz);
    auto pole = [&](double p) { return 2.0 * std::numbers::pi * p / (s + 2.0 * std::numbers::pi * p); };
    auto zero = [&](double p) { return s / (s + 2.0 * std::numbers::pi * p); };
    std::complex<double> h = zero(kPoles[0]) * zero(kPoles[0]) * pole(kPoles[3]) * pole(kPoles[3]);
    if (w == A)
        h *= zero(kPoles[1]) * zero(kPoles[2]);
    return h;
}

class WeightingFilter {
public:
    explicit WeightingFilter(Weighting w)
        : m_a(w == A),
          m_gain(1.0 / std::abs(Response(w, 1000.0))),
          m_h1(kPoles[0]),
          m_h2(kPoles[0]),
          m_h3(kPoles[1]),
          m_h4(kPoles[2]),
          m_l1(kPoles[3]),
          m_l2(kPoles[3])
    {
    }
    double Step(double u)
    {
        double y = m_h2.Step(m_h1.Step(u));
        if (m_a)
            y = m_h4.Step(m_h3.Step(y));
        return m_gain * m_l2.Step(m_l1.Step(y));
    }

private:
    bool m_a;
    double m_gain;
    HighPass m_h1, m_h2, m_h3, m_h4;
    LowPass m_l1, m_l2;
};

}  // namespace

Figures Measure(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to)
{
    Figures f{};
    WeightingFilter filters[2] = {WeightingFilter(A), WeightingFilter(C)};
    const double fast = 1.0 - std::exp(-1.0 / (0.125 * kRate)), slow = 1.0 - std::exp(-1.0 / kRate);
    double fastMs[3] = {}, slowMs[3] = {}, sums[3] = {}, interval = 0.0;
    double previous = 0.0;
    // Starts at 0 whatever `from` is, so that filters and averages have heard the lead-in before
    // figures are taken. Needs from < to, as the mean divides by the difference, and `to` within
    // the samples.
    for (std::size_t n = 0; n < to; ++n) {
        const double x = samples[n];
        double value[3] = {0.0, 0.0, x};
        // A and C can peak between samples, so top follows all four steps; Z stays on the straight
        // line, whose largest square lies at a sample. After the last step value holds the output
        // at the sample itself, which the averages use.
        double top[3] = {0.0, 0.0, x * x};
        for (int w = A; w <= C; ++w) {
            for (int s = 1; s <= kSteps; ++s) {
                // The input at the step's end, on the line between samples.
                double t = static_cast<double>(s) / kSteps;
                value[w] = filters[w].Step(previous + (x - previous) * t);
                top[w] = std::max(top[w], value[w] * value[w]);
            }
        }
        previous = x;
        for (int w = A; w <= Z; ++w) {
            double square = value[w] * value[w];
            fastMs[w] += (square - fastMs[w]) * fast;
            slowMs[w] += (square - slowMs[w]) * slow;
            if (n < from)
                continue;
            sums[w] += square;
            f.peak[w] = std::max(f.peak[w], top[w]);
            f.fastMax[w] = std::max(f.fastMax[w], fastMs[w]);
            f.slowMax[w] = std::max(f.slowMax[w], slowMs[w]);
        }
        if (n >= from) {
            interval += value[A] * value[A];
            // True at the last sample of a 0.1 s interval counted from `from`. A remainder is left
            // out of the list: 10000 samples give two intervals, and the last 1180 count in leq
            // alone.
            if ((n - from) % 4410 == 4409) {
                f.intervalLeq.push_back(interval / 4410.0);
                interval = 0.0;
            }
        }
    }
    for (int w = A; w <= Z; ++w)
        f.leq[w] = sums[w] / static_cast<double>(to - from);
    return f;
}

}  // namespace ideal
