/*
 * Turns 441-sample blocks of 16-bit audio into A, C and Z weighted levels, nine band levels and
 * noise dose figures. ProcessBlock removes DC and writes the result to the first of nine Lines;
 * each Line feeds the next at half the rate, and a band filter measures the energy in each. Sums
 * and peaks build up in the Analyzer until FinishInterval turns them into decibels and clears the
 * interval's share. FinishInterval divides by both block counts, so at least one block must come
 * before each call and after a Reset.
 */
#include "tests/analysis/ReferenceAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace reference {
namespace {

std::int16_t Tap(float v) { return static_cast<std::int16_t>(static_cast<int>(v * 32767.0f)); }

// To the nearest 16-bit sample, halves away from zero, saturated.
std::int16_t Sample(float v)
{
    long t = std::lround(v);
    if (t > 32767)
        t = 32767;
    if (t < -32768)
        t = -32768;
    return static_cast<std::int16_t>(t);
}

// Estimates the squared amplitude around the previous sample: its square plus the square of half
// the difference between its neighbours. With p2 = 100, p1 = 300 and x = 500 it is 90000 + 160000
// / 4 = 130000.
std::int64_t Term(std::int64_t p1, std::int64_t p2, std::int64_t x)
{
    std::int64_t d = x - p2;
    return p1 * p1 + (d * d) / 4;
}

// Moves peak halfway up to a larger Term and never down, so a lone spike counts only in part: from
// 0, two Terms of 130000 give 65000, then 97500.
void Peak(std::int64_t& peak, std::int64_t* hist, std::int64_t x)
{
    std::int64_t b = Term(hist[0], hist[1], x);
    if (b > peak)
        peak = (b + peak) / 2;
    hist[1] = hist[0];
    hist[0] = x;
}

}  // namespace

// Builds a half-band low-pass: h[0] is the centre tap and h[k] the tap at offset 2k - 1 on both
// sides. The other even offsets are zero and not stored. hnorm sums the taps before truncation, so
// dividing by it keeps a constant input at nearly its own size.
Line::Line()
{
    h[0] = Tap(1.0f);
    float sum = 1.0f;
    for (int k = 1; k <= 19; ++k) {
        int i = 2 * k - 1;
        float ipi = static_cast<float>(i) * 3.14159274f;
        float c = static_cast<float>(std::cos(i * 0.039269908175));
        float ck = (k % 2 ? 1.0f : -1.0f) * 2.0f / ipi * c * c * c * c;
        sum += 2.0f * ck;
        h[k] = Tap(ck);
    }
    hnorm = sum * 32767.0f;
}

// Takes at most 512 samples and returns how many it took. A reader left more than 1024 samples
// behind is moved to the oldest sample still held.
int Line::Write(const std::int16_t* s, int n)
{
    if (n == 0)
        return 0;
    if (n > 512)
        n = 512;
    for (int i = 0; i < n; ++i) {
        if (write == 1024)
            write = 0;
        buf[write] = s[i];
        // The first 256 samples are mirrored past the end, so a filter window that starts near
        // index 1023 reads on without a wrap test.
        if (write < 256)
            buf[1024 + write] = s[i];
        ++write;
    }
    for (int k = 0; k < 4; ++k) {
        avail[k] += n;
        if (avail[k] > 1024) {
            avail[k] = 1024;
            read[k] = write;
        }
    }
    return n;
}

// Filters through reader 0 and writes every second result into target. An output needs a 75-sample
// window and uses up 2 samples: 441 waiting give (441 - 75) / 2 = 183 outputs and leave 75 as
// history for the next call.
int Line::Decimate(Line& target, int n)
{
    int outputs = (avail[0] - 75) / 2;
    if (n / 2 < outputs)
        outputs = n / 2;
    if (512 < outputs)
        outputs = 512;
    if (outputs <= 0)
        return 0;
    std::vector<std::int16_t> out;
    float inv = 1.0f / hnorm;
    for (int o = 0; o < outputs; ++o) {
        const std::int16_t* x = &buf[read[0]];
        std::int64_t acc = static_cast<std::int64_t>(h[0]) * x[37];
        // Ends at 17 because Tap truncates h[18], about 0.86 of a count, and h[19] to 0.
        for (int j = 1; j <= 17; ++j)
            acc += static_cast<std::int64_t>(h[j]) * (x[37 - (2 * j - 1)] + x[37 + (2 * j - 1)]);
        out.push_back(Sample(static_cast<float>(acc) * inv));
        avail[0] -= 2;
        read[0] += 2;
        if (read[0] >= 1024)
            read[0] -= 1024;
    }
    return target.Write(out.data(), outputs);
}

// Runs a complex band filter over reader k every s samples and puts the mean squared envelope in
// out. Even entries of coef hold the cosine part, which adds mirrored samples; odd entries hold
// the sine part, which subtracts them. With 441 waiting, H = 50 and s = 6, 342 samples are usable
// and give 57 outputs. When no output fits, out is left untouched and the result is 0.
int Line::BandEnergy(int k, float& out, const std::int16_t* coef, int H, float norm, int m, int s)
{
    int usable = avail[k] - 2 * H + 1;
    if (m < usable)
        usable = m;
    int count = usable / s;
    if (count <= 0)
        return 0;
    float inv = 1.0f / norm;
    float energy = 0.0f;
    int c = H - 1;
    for (int o = 0; o < count; ++o) {
        const std::int16_t* x = &buf[read[k]];
        std::int64_t I = static_cast<std::int64_t>(coef[0]) * x[c];
        std::int64_t Q = 0;
        for (int j = 1; j <= H - 3; ++j) {
            I += static_cast<std::int64_t>(coef[2 * j]) * (x[c - j] + x[c + j]);
            Q += static_cast<std::int64_t>(coef[2 * j + 1]) * (x[c + j] - x[c - j]);
        }
        float fi = static_cast<float>(I) * inv;
        float fq = static_cast<float>(Q) * inv;
        energy += fi * fi + fq * fq;
        avail[k] -= s;
        read[k] += s;
        if (read[k] >= 1024)
            read[k] -= 1024;
    }
    out = energy / static_cast<float>(count);
    return count * s;
}

Analyzer::Analyzer()
{
    Reset();
    // Band k (8 kHz down): edges at fm·10^(±0.15), fm = 1000·10^(0.3·(3 - k))
    // Hz, at the line rate 44100 / 2^k; the shifted prototype sits midway
    // between the edges, 1.035 times half their distance wide.
    for (int k = 0; k < 9; ++k) {
        double fm = 1000.0 * std::pow(10.0, 0.3 * (3 - k));
        double lo = fm / std::pow(10.0, 0.15), hi = fm * std::pow(10.0, 0.15);
        double perHz = 2.0 * 3.141592653589793 / (44100.0 / std::pow(2.0, k));
        double centre = 0.5 * (hi + lo) * perHz;
        double cutoff = 0.5 * (hi - lo) * 1.035 * perHz;
        std::int16_t* c = bandCoef[k];
        c[0] = Tap(1.0f);
        c[1] = Tap(0.0f);
        float sum = 1.0f;
        for (int i = 1; i < 50; ++i) {
            float w = static_cast<float>(std::sin(i * cutoff) / (i * cutoff));
            float cw = static_cast<float>(std::cos(i * 0.03141592654));
            w = w * cw;
            w = w * cw;
            c[2 * i] = Tap(static_cast<float>(std::cos(i * centre)) * w);
            c[2 * i + 1] = Tap(static_cast<float>(std::sin(i * centre)) * w);
            sum += 2.0f * w;
        }
        // Half of 32767, because a real tone has only half its amplitude at the positive frequency
        // the filter passes. A mid-band tone of amplitude 100 thus gives an envelope near 100.
        bandNorm[k] = sum * 16383.5f;
    }
}

// Brings in the values left by SetDose, so one run never mixes two thresholds or rates.
// SetCalibration comes through here too.
void Analyzer::Reset()
{
    // The run's figures only: the filters and averages go on.
    criterion = nextCriterion;
    threshold = nextThreshold;
    rate = nextRate;
    cur.under = cur.over = 0;
    for (LevelGroup* g : {&cur.levelA, &cur.levelC, &cur.levelZ})
        g->pk = g->I = g->F = g->S = g->eq = 0;
    for (int p = 0; p < 3; ++p) {
        peak[p] = runPeak[p] = 0;
        runSum[p] = intervalSum[p] = 0;
    }
    blocks = intervalBlocks = 0;
    doseSum = 0;
    for (int k = 0; k < 9; ++k) {
        bandRun[k] = bandInterval[k] = 0;
        bandRunN[k] = bandIntervalN[k] = 0;
    }
}

void Analyzer::ProcessBlock(const std::int16_t* x)
{
    // Z: the DC block, a one-pole high-pass of coefficient 4 from rest,
    // its estimate rounded to the nearest count.
    std::int64_t z[441];
    std::int16_t z16[441];
    for (int n = 0; n < 441; ++n) {
        z[n] = x[n] - ((zS + 32768) >> 16);
        zS += 4 * z[n];
        // z can pass 16 bits: 32767 after a long stretch at -32768 gives about 65535. Only the
        // bands get the clipped copy; the Z level and peak use z itself.
        z16[n] = static_cast<std::int16_t>(z[n] > 32767 ? 32767 : z[n] < -32768 ? -32768 : z[n]);
    }

    // The bands take the Z signal. Every decimator and band filter takes
    // all it can (a whole line).
    lines[0].Write(z16, 441);
    for (int k = 0; k < 8; ++k)
        lines[k].Decimate(lines[k + 1], 1024);
    const int step[9] = {6, 6, 6, 6, 6, 6, 4, 2, 1};
    bool output[9];
    for (int k = 0; k < 9; ++k) {
        float envelope = 0;
        output[k] = lines[k].BandEnergy(1, envelope, bandCoef[k], 50, bandNorm[k], 1024, step[k]) > 0;
        E[k] = envelope / 2.0f;  // mean square of the band signal
    }
    // C and A carry 8 bits below the count: samples times 256.
    std::int64_t sum[3] = {};  // A, C, Z
    for (int n = 0; n < 441; ++n) {
        sum[2] += z[n] * z[n];
        Peak(peak[2], hist[2], z[n]);

        std::int64_t v = 256 * static_cast<std::int64_t>(x[n]);
        std::int64_t e = v - (cS1 >> 16);
        std::int64_t f = e - (cS2 >> 16);
        cS2 += 192 * f;
        cS1 += 192 * e;
        ring[ringIndex] = f;
        // r(0) is the f just stored, as ringIndex moves on only after the filter. The added 32
        // mends negative remainders: index 2 with d = 5 gives -3, then 29.
        auto r = [&](int d) { return ring[((ringIndex - d) % 32 + 32) % 32]; };
        std::int64_t y = (38667 * r(5) + 11649 * (r(4) + r(6)) + 1268 * (r(3) + r(7)) + 517 * (r(2) + r(8)) -
                          37 * (r(1) + r(9)) + 38 * (r(0) + r(10))) >>
            16;
        ringIndex = (ringIndex + 1) % 32;
        sum[1] += y * y;
        Peak(peak[1], hist[1], y);

        // A is C with two more one-pole high-passes, near 108 and 738 Hz, so it has to follow y.
        std::int64_t g = y - (aS1 >> 16);
        std::int64_t a = g - (aS2 >> 16);
        aS1 += 998 * g;
        aS2 += 6540 * a;
        sum[0] += a * a;
        Peak(peak[0], hist[0], a);
    }
    const double unit[3] = {1.0 / 65536.0, 1.0 / 65536.0, 1.0};
    float ms[3];
    for (int p = 0; p < 3; ++p)
        ms[p] = static_cast<float>(static_cast<double>(sum[p]) * unit[p] / 441.0);
    ++blocks;
    ++intervalBlocks;
    for (int p = 0; p < 3; ++p) {
        runSum[p] += ms[p];
        intervalSum[p] += ms[p];
    }
    for (int k = 0; k < 9; ++k) {
        if (output[k]) {  // a band's warm-up is not measured time
            bandRun[k] += E[k];
            bandInterval[k] += E[k];
            ++bandRunN[k];
            ++bandIntervalN[k];
        }
    }
    // Exponential averages from rest.
    for (int p = 0; p < 3; ++p) {
        // Halves in 100 blocks, or 1 s. The decay comes first, then hold is lifted to rise if that
        // is higher.
        hold[p] *= 0.99309248f;
        rise[p] += (ms[p] - rise[p]) * 0.2485f;
        if (rise[p] > hold[p])
            hold[p] = rise[p];
        // With 10 ms blocks these are 1 - exp(-10 / 125) and 1 - exp(-10 / 1000), time constants
        // of 125 ms and 1 s.
        fast[p] += (ms[p] - fast[p]) * 0.07688f;
        slow[p] += (ms[p] - slow[p]) * 0.00995f;
    }
    for (int k = 0; k < 9; ++k) {
        bandFast[k] += (E[k] - bandFast[k]) * 0.07688f;
        bandSlow[k] += (E[k] - bandSlow[k]) * 0.00995f;
    }
}

// Figures such as eq and pk cover the run since Reset, eqs and pks the interval alone. The added
// 0.00005 keeps log10 finite in silence, at about -43 dB plus the calibration.
void Analyzer::FinishInterval(IntervalRecord& r)
{
    double cal = calibration;
    auto level = [&](double m) { return 10.0 * std::log10(m) + cal; };
    const double corr[3] = {1.4500000476837158, 0.05000000074505806, 0.0};
    LevelGroup* g[3] = {&cur.levelA, &cur.levelC, &cur.levelZ};
    for (int k = 0; k < 9; ++k) {
        int runN = bandRunN[k] > 0 ? bandRunN[k] : 1, intervalN = bandIntervalN[k] > 0 ? bandIntervalN[k] : 1;
        // Here the floor is added before the division, in the next line after it. In 100 silent
        // blocks that makes 5e-7 against 5e-5, so the two forms are not interchangeable.
        cur.bandEq[k] = static_cast<float>(level((bandRun[k] + 0.00005) / runN));
        cur.bandEqs[k] = static_cast<float>(level(bandInterval[k] / intervalN + 0.00005));
        bandInterval[k] = 0;
        bandIntervalN[k] = 0;
    }
    for (int p = 0; p < 3; ++p)
        g[p]->eq = static_cast<float>(level(runSum[p] * (1.0 / blocks) + 0.00005) + corr[p]);
    for (int p = 0; p < 3; ++p)
        g[p]->eqs = static_cast<float>(level(intervalSum[p] * (1.0 / intervalBlocks) + 0.00005) + corr[p]);
    // The interval's blocks count in the dose at the interval's own Leq.
    float L = cur.levelA.eqs;
    // At rate 5, k is log10(2) / 5, so 5 dB more doubles what a block adds. An interval below the
    // threshold adds nothing but still counts in blocks.
    if (L >= threshold) {
        double k = rate == 4 ? 0.07525586995785671 : rate == 5 ? 0.060204695966285374 : 0.1;
        doseSum += intervalBlocks * std::pow(10.0, L * k);
    }
    intervalBlocks = 0;
    for (int p = 0; p < 3; ++p) {
        intervalSum[p] = 0;
        if (peak[p] > runPeak[p])
            runPeak[p] = peak[p];
        const double unit = p == 2 ? 1.0 : 1.0 / 65536.0;
        g[p]->pk = static_cast<float>(level(static_cast<double>(runPeak[p]) * unit + 0.00005) + corr[p]);
        g[p]->pks = static_cast<float>(level(static_cast<double>(peak[p]) * unit + 0.00005) + corr[p]);
        peak[p] = 0;
        g[p]->I = static_cast<float>(level(hold[p] + 0.00005f) + corr[p]);
        g[p]->F = static_cast<float>(level(fast[p] + 0.00005f) + corr[p]);
        g[p]->S = static_cast<float>(level(slow[p] + 0.00005f) + corr[p]);
    }
    for (int k = 0; k < 9; ++k) {
        cur.bandFast[k] = static_cast<float>(level(bandFast[k] + 0.00005f));
        cur.bandSlow[k] = static_cast<float>(level(bandSlow[k] + 0.00005f));
    }
    double K = rate == 4 ? 13.288000106811523 : rate == 5 ? 16.610000610351562 : 10.0;
    double k = rate == 4 ? 0.07525586995785671 : rate == 5 ? 0.060204695966285374 : 0.1;
    cur.avgLevel = static_cast<float>(K * std::log10((doseSum + 0.00005) / blocks));
    // Pa²h: the mean square pressure, (20 µPa)² at 0 dB, times the hours.
    cur.exposure =
        static_cast<float>(std::pow(10.0, cur.levelA.eq * 0.1) * (20e-6 * 20e-6) * blocks * 2.777777777777778e-6);
    float diff = cur.avgLevel - criterion;
    cur.projectedDose = static_cast<float>(100.0 * std::pow(10.0, diff * k));
    float bd = static_cast<float>(blocks) * cur.projectedDose;
    // The factor is 1 / 2880000, the number of 10 ms blocks in 8 hours, so 8 hours at the
    // criterion level give a dose of 100.
    cur.dose = static_cast<float>(bd * 3.4722222222222224e-7);
    r = cur;
    r.next = r.prev = nullptr;
}

}  // namespace reference
