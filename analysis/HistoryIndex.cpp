/*
 * Keeps 100 ms levels as raw points and merges them, sixteen at a time, into coarser blocks, so
 * that a long span reduces to a few lookups. Add feeds two stores side by side: the points with
 * their block levels, and band energy gathered into seconds and then into runs of 64 seconds.
 * Columns turns times into interval indices with FirstAtOrAfter and hands each range to Reduce,
 * while At reads a single point and Spectrum reads only the band store. Sums are kept as energy
 * and become decibels only in the returned values.
 */
#include "analysis/HistoryIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();
constexpr int kIntervalsPerSecond = 10;

// Decibels can't be averaged directly, so levels are summed as 10^(level/10); 60 dB becomes
// 1,000,000.
double Energy(float level) { return std::pow(10.0, static_cast<double>(level) / 10.0); }

// The start of interval i in seconds, as every reader of the history takes it.
double StartOf(std::int64_t i) { return static_cast<double>(i) / kIntervalsPerSecond; }

}  // namespace

void CHistoryIndex::Add(const IntervalRecord& r)
{
    m_points.PushBack(Point{r.levelA.F, r.levelA.eqs});
    // Each completed block of kFan completes the level above it in turn.
    std::size_t count = m_points.Size();
    // The new point is already counted, so count is at least 1 here. At the 256th point, k = 0
    // merges points 240 to 255 into the sixteenth block of level 0; that count of 16 is again a
    // multiple of kFan, so k = 1 merges those blocks into the first block of level 1, whose size
    // of 1 ends the loop.
    for (std::size_t k = 0; count % kFan == 0; ++k) {
        if (k == m_levels.size())
            m_levels.emplace_back();
        const auto first = static_cast<std::int64_t>(count - kFan);
        Block b{kInf, -kInf, -kInf, 0.0};
        for (std::int64_t i = first; i < first + kFan; ++i) {
            if (k == 0) {
                const Point& p = m_points[static_cast<std::size_t>(i)];
                b.LAFmin = std::min(b.LAFmin, p.LAF);
                b.LAFmax = std::max(b.LAFmax, p.LAF);
                b.LAeqMax = std::max(b.LAeqMax, p.LAeq);
                b.energy += Energy(p.LAeq);
            } else {
                const Block& c = m_levels[k - 1][static_cast<std::size_t>(i)];
                b.LAFmin = std::min(b.LAFmin, c.LAFmin);
                b.LAFmax = std::max(b.LAFmax, c.LAFmax);
                b.LAeqMax = std::max(b.LAeqMax, c.LAeqMax);
                b.energy += c.energy;
            }
        }
        m_levels[k].PushBack(b);
        count = m_levels[k].Size();
    }

    for (int k = 0; k < kBandCount; ++k)
        m_partialSecond[static_cast<std::size_t>(k)] += Energy(r.bandEqs[k]);
    // The tenth interval closes the second. Sum and count must be reset together, as Spectrum
    // divides by the count of what the sum holds.
    if (++m_partialCount == kIntervalsPerSecond) {
        AddBandSecond(m_partialSecond);
        m_partialSecond.fill(0.0);
        m_partialCount = 0;
    }
}

void CHistoryIndex::AddBandSecond(const BandEnergy& sum)
{
    std::array<float, kBandCount> mean{};
    for (std::size_t k = 0; k < mean.size(); ++k)
        mean[k] = static_cast<float>(sum[k] / kIntervalsPerSecond);
    m_bandSeconds.PushBack(mean);
    const std::size_t seconds = m_bandSeconds.Size();
    if (seconds % kSecondsPerBandBlock == 0) {
        BandEnergy block{};
        // Summed again from the stored float means rather than from the exact sums, so a block
        // agrees, up to rounding, with adding its seconds one by one.
        for (std::size_t s = seconds - kSecondsPerBandBlock; s < seconds; ++s)
            for (std::size_t k = 0; k < block.size(); ++k)
                block[k] += static_cast<double>(m_bandSeconds[s][k]) * kIntervalsPerSecond;
        m_bandBlocks.push_back(block);
    }
}

void CHistoryIndex::Clear()
{
    m_points.Clear();
    m_levels.clear();
    m_bandSeconds.Clear();
    m_bandBlocks.clear();
    // Energy left over from an unfinished second would otherwise be added to the first second of
    // the next history.
    m_partialSecond.fill(0.0);
    m_partialCount = 0;
}

std::int64_t CHistoryIndex::Intervals() const { return static_cast<std::int64_t>(m_points.Size()); }

std::size_t CHistoryIndex::Bytes() const
{
    std::size_t bytes = sizeof(*this) + m_points.Bytes() + m_bandSeconds.Bytes() +
        m_bandBlocks.capacity() * sizeof(BandEnergy) + m_levels.capacity() * sizeof(ChunkedArray<Block>);
    for (const auto& level : m_levels)
        bytes += level.Bytes();
    return bytes;
}

// Walks [first, last) greedily in the largest aligned steps. For 10 to 40 it takes points 10 to
// 15, the level 0 block of 16 to 31, then points 32 to 39. An empty range returns infinite
// extremes and zero energy, so Columns checks for that before calling.
CHistoryIndex::Block CHistoryIndex::Reduce(std::int64_t first, std::int64_t last) const
{
    Block acc{kInf, -kInf, -kInf, 0.0};
    std::int64_t pos = first;
    while (pos < last) {
        // The largest stored block that starts here and ends by `last`.
        int level = -1;
        std::int64_t span = 1;
        // Stopping at the first misfit is enough: a position not aligned to 16 can't be aligned to
        // 256, and a block that overruns last has only longer ones above it.
        for (std::size_t k = 0; k < m_levels.size(); ++k) {
            const std::int64_t next = span * kFan;
            if (pos % next != 0 || pos + next > last || static_cast<std::size_t>(pos / next) >= m_levels[k].Size())
                break;
            level = static_cast<int>(k);
            span = next;
        }
        if (level < 0) {
            const Point& p = m_points[static_cast<std::size_t>(pos)];
            acc.LAFmin = std::min(acc.LAFmin, p.LAF);
            acc.LAFmax = std::max(acc.LAFmax, p.LAF);
            acc.LAeqMax = std::max(acc.LAeqMax, p.LAeq);
            acc.energy += Energy(p.LAeq);
        } else {
            const Block& b = m_levels[static_cast<std::size_t>(level)][static_cast<std::size_t>(pos / span)];
            acc.LAFmin = std::min(acc.LAFmin, b.LAFmin);
            acc.LAFmax = std::max(acc.LAFmax, b.LAFmax);
            acc.LAeqMax = std::max(acc.LAeqMax, b.LAeqMax);
            acc.energy += b.energy;
        }
        pos += span;
    }
    return acc;
}

// Returns an index from 0 to Intervals(), the latter when no interval starts that late. NaN and
// negative times give 0. Both limits are tested before the cast, so the conversion to an integer
// stays in range.
std::int64_t CHistoryIndex::FirstAtOrAfter(double t_s) const
{
    const std::int64_t count = Intervals();
    if (!(t_s > 0))
        return 0;
    if (!(t_s < StartOf(count)))
        return count;
    // The product can round to either side of a whole number, so the guess is moved until it
    // agrees with StartOf, the same division the callers compare against.
    auto i = static_cast<std::int64_t>(std::ceil(t_s * kIntervalsPerSecond));
    while (i > 0 && StartOf(i - 1) >= t_s)
        --i;
    while (StartOf(i) < t_s)
        ++i;
    return i;
}

std::vector<HistoryColumn> CHistoryIndex::Columns(double from_s, double to_s, int columns) const
{
    std::vector<HistoryColumn> out;
    if (!std::isfinite(from_s) || !std::isfinite(to_s) || !(to_s > from_s) || columns < 1)
        return out;
    columns = std::min(columns, 10000);
    out.resize(static_cast<std::size_t>(columns));
    const double width = to_s - from_s;
    double edge = from_s;
    std::int64_t first = FirstAtOrAfter(edge);
    // Neighbouring columns share an edge and its index, so no interval is counted twice or dropped
    // between them. With a full second stored, 0 to 1 s in four columns has edges at indices 0, 3,
    // 5, 8 and 10, giving 3, 2, 3 and 2 intervals.
    for (int j = 0; j < columns; ++j) {
        const double next = j + 1 == columns ? to_s : from_s + width * (j + 1) / columns;
        const std::int64_t last = FirstAtOrAfter(next);
        HistoryColumn& c = out[static_cast<std::size_t>(j)];
        c.from_s = edge;
        c.to_s = next;
        c.intervals = last - first;
        if (c.intervals == 0) {
            c.LAFmin = c.LAFmax = c.LAeq = c.LAeqMax = kNaNf;
        } else {
            const Block b = Reduce(first, last);
            c.LAFmin = b.LAFmin;
            c.LAFmax = b.LAFmax;
            c.LAeqMax = b.LAeqMax;
            c.LAeq = static_cast<float>(10.0 * std::log10(b.energy / static_cast<double>(c.intervals)));
        }
        edge = next;
        first = last;
    }
    return out;
}

bool CHistoryIndex::At(double t_s, float& LAF, float& LAeq) const
{
    if (!(t_s >= 0))
        return false;
    std::int64_t i = FirstAtOrAfter(t_s);
    // The search gives the first start at or after the time, so step back unless it is an exact
    // hit: 0.25 s finds interval 3 and returns to 2. In an empty history this leaves -1, which the
    // next test rejects.
    if (i >= Intervals() || StartOf(i) > t_s)
        --i;
    if (i < 0 || i >= Intervals() || !(t_s < StartOf(i + 1)))
        return false;
    const Point& p = m_points[static_cast<std::size_t>(i)];
    LAF = p.LAF;
    LAeq = p.LAeq;
    return true;
}

std::array<double, kBandCount> CHistoryIndex::Spectrum(double from_s, double to_s) const
{
    std::array<double, kBandCount> out{};
    out.fill(std::numeric_limits<double>::quiet_NaN());
    if (!std::isfinite(from_s) || !std::isfinite(to_s) || !(to_s > from_s))
        return out;
    const auto whole = static_cast<std::int64_t>(m_bandSeconds.Size());
    const std::int64_t seconds = whole + (m_partialCount > 0 ? 1 : 0);
    // Widened outwards to whole seconds: 0.5 to 1.5 s covers seconds 0 and 1. Clamping comes
    // before the cast so that huge times can't overflow it.
    const auto first = static_cast<std::int64_t>(std::clamp(std::floor(from_s), 0.0, static_cast<double>(seconds)));
    const auto last = static_cast<std::int64_t>(std::clamp(std::ceil(to_s), 0.0, static_cast<double>(seconds)));
    if (last <= first)
        return out;

    BandEnergy sum{};
    std::int64_t intervals = 0;
    std::int64_t s = first;
    while (s < std::min(last, whole)) {
        // A stored block is used only if it starts here and lies wholly inside both the request
        // and the finished seconds, which also keeps its index within m_bandBlocks.
        if (s % kSecondsPerBandBlock == 0 && s + kSecondsPerBandBlock <= std::min(last, whole)) {
            const BandEnergy& block = m_bandBlocks[static_cast<std::size_t>(s / kSecondsPerBandBlock)];
            for (std::size_t k = 0; k < sum.size(); ++k)
                sum[k] += block[k];
            intervals += static_cast<std::int64_t>(kSecondsPerBandBlock) * kIntervalsPerSecond;
            s += kSecondsPerBandBlock;
            continue;
        }
        const auto& second = m_bandSeconds[static_cast<std::size_t>(s)];
        for (std::size_t k = 0; k < sum.size(); ++k)
            sum[k] += static_cast<double>(second[k]) * kIntervalsPerSecond;
        intervals += kIntervalsPerSecond;
        ++s;
    }
    if (last > whole) {
        for (std::size_t k = 0; k < sum.size(); ++k)
            sum[k] += m_partialSecond[k];
        // The unfinished second weighs only as much as it holds: two whole seconds plus three
        // intervals divide by 23, not 30.
        intervals += m_partialCount;
    }
    for (std::size_t k = 0; k < sum.size(); ++k)
        out[k] = 10.0 * std::log10(sum[k] / static_cast<double>(intervals));
    return out;
}
