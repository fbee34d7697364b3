/*
 * Holds a stream of 16-bit samples in a ring and filters it at each reader's own position. Write
 * appends for all four readers at once. Decimate consumes reader 0 and writes half-rate samples
 * into another line, while BandEnergy consumes one of readers 1 to 3, through the kernel when the
 * taps fit and through a direct loop otherwise. Each filter takes off available only what it
 * consumed, so the next call goes on where the last one stopped.
 */
#include "analysis/DelayLine.h"

#include "analysis/FirKernels.h"

#include <algorithm>
#include <cstring>
#include <iterator>

DelayLine::BandTaps DelayLine::PrepareBandTaps(const std::int16_t* coef, int H)
{
    BandTaps t;
    int span = 2 * H - 5;  // x[2 .. 2H-4]: centre H-1, distances 1..H-3
    if (coef == nullptr || H < 3 || span > CTapVector::kMaxTaps)
        return t;
    std::int16_t in[CTapVector::kMaxTaps] = {};
    std::int16_t quad[CTapVector::kMaxTaps] = {};
    int centre = H - 1;
    for (int i = 0; i < span; ++i) {
        // Signed distance from the centre. With H = 5 the span is 5 and the centre 4, so i = 0
        // gives d = -2, which takes coef[4] for the in-phase tap and -coef[5] for the quadrature
        // tap.
        int d = 2 + i - centre;
        int j = d < 0 ? -d : d;
        in[i] = coef[2 * j];
        // Q never uses Q0. A -32768 tap mirrored to +32768 does not fit
        // 16 bits; such a set is left to the direct loop.
        int q = j == 0 ? 0 : (d > 0 ? coef[2 * j + 1] : -coef[2 * j + 1]);
        if (q > 32767)
            return t;
        quad[i] = static_cast<std::int16_t>(q);
    }
    t.in = CTapVector(in, span, 2);
    t.quad = CTapVector(quad, span, 2);
    t.half = H;
    t.valid = true;
    return t;
}

DelayLine::DelayLine()
    : storage(std::make_unique<std::int16_t[]>(kCapacity + kMirror)),
      bufferStart(storage.get()),
      bufferEnd(storage.get() + kCapacity)
{
    // Needed for more than the zeroes: Clear also designs the half-band taps and scale that
    // Decimate filters with.
    Clear();
}

DelayLine::~DelayLine() = default;

void DelayLine::CopyFrom(const DelayLine& other)
{
    // Positions are offsets, not pointers, so they stay right in this line's own storage. The
    // half-band taps are left out because both lines got them from the same design in Clear.
    std::copy(other.bufferStart, other.bufferStart + capacity + mirror, bufferStart);
    writePos = other.writePos;
    std::copy(std::begin(other.readPos), std::end(other.readPos), readPos);
    std::copy(std::begin(other.available), std::end(other.available), available);
}

void DelayLine::Clear()
{
    writePos = 0;
    for (int k = 0; k < kReaders; ++k) {
        readPos[k] = 0;
        available[k] = 0;
    }
    filterdesign::HalfbandDesign d = filterdesign::DesignHalfband();
    std::copy(std::begin(d.coef), std::end(d.coef), halfbandCoef);
    halfbandNorm = d.norm;
    std::fill(bufferStart, bufferStart + capacity + mirror, std::int16_t{0});
    halfbandTaps = firkernels::PrepareHalfband(halfbandCoef);
    halfbandScale = 1.0f / halfbandNorm;
}

int DelayLine::Write(const std::int16_t* samples, int n)
{
    if (n <= 0)
        return 0;
    // At most half the ring is taken, so a write wraps once at the most. The caller must go by the
    // returned count: of 600 samples, 512 are taken and 88 are left to offer again.
    n = std::min(n, capacity / 2);
    int done = 0;
    int room = capacity - writePos;
    if (room < n) {
        // At least 512 positions past the mirrored start: nothing to mirror.
        std::memcpy(bufferStart + writePos, samples, static_cast<std::size_t>(room) * sizeof(std::int16_t));
        writePos = 0;
        done = room;
    }
    int rest = n - done;
    std::memcpy(bufferStart + writePos, samples + done, static_cast<std::size_t>(rest) * sizeof(std::int16_t));
    // The cells below 256 are repeated behind the ring, or a filter window running past the end
    // would read stale samples. With writePos 200 and 100 samples, the 56 that land in 200 to 255
    // are repeated.
    if (writePos < mirror) {
        int mirrored = std::min(rest, mirror - writePos);
        std::memcpy(bufferEnd + writePos, samples + done, static_cast<std::size_t>(mirrored) * sizeof(std::int16_t));
    }
    writePos += rest;
    for (int k = 0; k < kReaders; ++k) {
        available[k] += n;
        // The ring is full, so the cell to be written next holds the oldest sample. A reader with
        // 900 waiting that gets 300 more is cut back to 1024 and loses its 176 oldest.
        if (available[k] > capacity) {
            available[k] = capacity;
            readPos[k] = writePos;
        }
    }
    return n;
}

void DelayLine::Advance(int reader, int step)
{
    available[reader] -= step;
    readPos[reader] += step;
    if (readPos[reader] >= capacity)
        readPos[reader] -= capacity;
}

int DelayLine::Decimate(DelayLine& target, int n)
{
    // The history stays unread so that the filter has its full window. With 575 available and n =
    // 512 this gives 250 outputs, uses 500 inputs and leaves 75. The last limit is the most that
    // one Write of the target accepts, so no output is lost.
    int outputs = std::min({(available[kDecimateReader] - kDecimateHistory) / 2, n / 2, target.capacity / 2});
    if (outputs <= 0)
        return 0;
    std::int16_t out[kCapacity / 2];
    readPos[kDecimateReader] = firkernels::Halfband(halfbandTaps, bufferStart, readPos[kDecimateReader], capacity,
                                                    capacity + mirror, outputs, halfbandScale, out);
    available[kDecimateReader] -= 2 * outputs;
    return target.Write(out, outputs);
}

int DelayLine::BandEnergy(int k, float& out, const std::int16_t* coef, int H, float norm, int m, int s)
{
    if (coef == nullptr)
        return 0;
    // The taps are laid out anew on each call; a caller with fixed coefficients saves that by
    // keeping the BandTaps.
    BandTaps taps = PrepareBandTaps(coef, H);
    if (taps.valid)
        return BandEnergy(k, out, taps, norm, m, s);
    return BandEnergyDirect(k, out, coef, H, norm, m, s);
}

int DelayLine::BandEnergyDirect(int k, float& out, const std::int16_t* coef, int H, float norm, int m, int s)
{
    // Reads reach x[2H - 4] from a position below capacity.
    if (k < 1 || k > 3 || s <= 0 || H < 3 || 2 * H - 4 >= mirror)
        return 0;
    // Keeps a whole window ahead of the last output. With H = 5, 109 available and m = 50, usable
    // is 50; at s = 4 that is 12 outputs and 48 samples consumed, and the other 2 wait for the
    // next call.
    int usable = std::min(m, available[k] - 2 * H + 1);
    int count = usable / s;
    if (count <= 0)
        return 0;
    float scale = 1.0f / norm;
    float energy = 0.0f;
    int c = H - 1;
    for (int i = 0; i < count; ++i) {
        const std::int16_t* x = bufferStart + readPos[k];
        // The sums need 64 bits: a tap of -32768 times two added samples of -32768 is already
        // 2^31, one more than a 32-bit int holds.
        std::int64_t in = static_cast<std::int64_t>(coef[0]) * x[c];
        std::int64_t quad = 0;
        for (int j = 1; j <= H - 3; ++j) {
            in += static_cast<std::int64_t>(coef[2 * j]) * (x[c - j] + x[c + j]);
            quad += static_cast<std::int64_t>(coef[2 * j + 1]) * (x[c + j] - x[c - j]);
        }
        float fi = static_cast<float>(in) * scale;
        float fq = static_cast<float>(quad) * scale;
        energy += fi * fi + fq * fq;
        Advance(k, s);
    }
    out = energy / static_cast<float>(count);
    return count * s;
}

int DelayLine::BandEnergy(int k, float& out, const BandTaps& taps, float norm, int m, int s)
{
    if (!taps.valid || k < 1 || k > 3 || s <= 0)
        return 0;
    int usable = std::min(m, available[k] - 2 * taps.half + 1);
    int count = usable / s;
    if (count <= 0)
        return 0;
    float energy = 0.0f;
    // The kernel returns the new read position but knows nothing of available, which has to be
    // lowered by the same count * s.
    readPos[k] = firkernels::Band(taps.in, taps.quad, bufferStart, readPos[k], capacity, count, s, 1.0f / norm, energy);
    available[k] -= count * s;
    out = energy / static_cast<float>(count);
    return count * s;
}
