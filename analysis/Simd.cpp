/*
 * Probes the processor on the first call of Best and keeps the answer for later calls. Supported
 * compares enum values with it, so Level has to stay ordered from least to most capable.
 */
#include "analysis/Simd.h"

namespace simd {
namespace {

Level Detect()
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    // A processor with just some of these five falls through to the AVX2 test.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vnni"))
        return Level::avx512;
    // SSE2 belongs to the x86-64 baseline and needs no test.
    return __builtin_cpu_supports("avx2") ? Level::avx2 : Level::sse2;
#else
    return Level::scalar;
#endif
}

}  // namespace

Level Best()
{
    static const Level best = Detect();
    return best;
}

bool Supported(Level level) { return static_cast<int>(level) <= static_cast<int>(Best()); }

const char* Name(Level level)
{
    switch (level) {
    case Level::avx512:
        return "avx512";
    case Level::avx2:
        return "avx2";
    case Level::sse2:
        return "sse2";
    case Level::scalar:
        break;
    }
    return "scalar";
}

}  // namespace simd
