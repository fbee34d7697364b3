#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// An array that only grows, kept in fixed chunks of about 256 KiB: a week
// of intervals never asks for one huge block, never copies what it holds
// and never keeps room it does not use beyond the last chunk.
template <typename T> class ChunkedArray {
public:
    static constexpr std::size_t kChunk = sizeof(T) >= 262144 ? 1 : 262144 / sizeof(T);

    void PushBack(const T& value)
    {
        if (m_size == m_chunks.size() * kChunk)
            m_chunks.push_back(std::make_unique<T[]>(kChunk));
        m_chunks[m_size / kChunk][m_size % kChunk] = value;
        ++m_size;
    }
    void Clear()
    {
        m_chunks.clear();
        m_size = 0;
    }
    std::size_t Size() const { return m_size; }
    const T& operator[](std::size_t i) const { return m_chunks[i / kChunk][i % kChunk]; }
    const T& Back() const { return (*this)[m_size - 1]; }
    std::size_t Bytes() const
    {
        return m_chunks.size() * kChunk * sizeof(T) + m_chunks.capacity() * sizeof(std::unique_ptr<T[]>);
    }

private:
    std::vector<std::unique_ptr<T[]>> m_chunks;
    std::size_t m_size = 0;
};
