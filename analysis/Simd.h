#pragma once

// Which vector instructions the analyzer's inner loops use. Every level
// gives the same bits (the loops vectorise exact integer sums only); the
// best one this processor runs is chosen once, at first use. Each level
// includes the ones before it; avx512 is AVX-512 F, BW, DQ and VL with VNNI.
namespace simd {

enum class Level { scalar, sse2, avx2, avx512 };

Level Best();
bool Supported(Level level);
const char* Name(Level level);

}  // namespace simd
