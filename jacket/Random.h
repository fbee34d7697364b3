#pragma once

#include <cstdint>

// A small, fast, seeded generator (splitmix64), so that every synthetic
// signal is the same on every run and every machine.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t Next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Uniform(double low, double high) { return low + (high - low) * Uniform(); }
    // Zero mean, unit variance, close to normal: the sum of four uniforms.
    double Gaussian()
    {
        std::uint64_t r = Next();
        double sum = static_cast<double>(r & 0xFFFF) + static_cast<double>((r >> 16) & 0xFFFF) +
            static_cast<double>((r >> 32) & 0xFFFF) + static_cast<double>(r >> 48);
        // Four uniforms of 65536 steps: mean 131070, variance 4 * (65536² - 1) / 12.
        return (sum - 131070.0) * (1.7320508075688772 / 65536.0);
    }

private:
    std::uint64_t m_state;
};
