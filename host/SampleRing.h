#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// The newest samples of a run, whole blocks of them, with the run's block
// number of each: what a clip's pre-trigger part is taken from.
class SampleRing {
public:
    SampleRing(std::int64_t blocks, int blockSamples)
        : m_samples(static_cast<std::size_t>(blocks * blockSamples)), m_blockSamples(blockSamples)
    {
    }

    // Forgets everything; the next block appended starts it again.
    void Clear() { m_first = m_end = 0; }
    // `count` blocks from block `first`, which follows the newest (or
    // starts the ring afresh when it does not).
    void Append(std::int64_t first, const std::int16_t* samples, std::int64_t count)
    {
        if (first != m_end || m_first == m_end)
            m_first = m_end = first;
        for (std::int64_t b = 0; b < count; ++b) {
            std::copy_n(samples + b * m_blockSamples, m_blockSamples, At(m_end + b));
        }
        m_end += count;
        m_first = std::max(m_first, m_end - Capacity());
    }
    std::int64_t First() const { return m_first; }  // the oldest block held
    std::int64_t End() const { return m_end; }      // the block after the newest
    // The samples of block b, First() <= b < End().
    const std::int16_t* Block(std::int64_t b) const { return const_cast<SampleRing*>(this)->At(b); }
    std::int64_t Capacity() const { return static_cast<std::int64_t>(m_samples.size()) / m_blockSamples; }

private:
    std::int16_t* At(std::int64_t b) { return m_samples.data() + (b % Capacity()) * m_blockSamples; }

    std::vector<std::int16_t> m_samples;
    int m_blockSamples;
    std::int64_t m_first = 0, m_end = 0;
};
