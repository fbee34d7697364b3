#pragma once

// Which vector instructions the analyzer's inner loops use. Every level
// gives the same bits (the loops vectorise exact integer sums only); the
// best one this processor runs is chosen once, at first use.
namespace simd {

enum class Level { scalar, sse2, avx2 };

Level Best();
bool Supported(Level level);
const char* Name(Level level);

}  // namespace simd
