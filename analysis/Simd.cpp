/*
 * Detects the processor's vector level and tells callers which levels can run.
 */
#include "analysis/Simd.h"

namespace simd {
namespace {

Level Detect()
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    // SSE2 belongs to the x86-64 baseline, so it needs no test.
    return __builtin_cpu_supports("avx2") ? Level::avx2 : Level::sse2;
#else
    return Level::scalar;
#endif
}

}  // namespace

Level Best()
{
    // A function-local static initialises once, even when threads race to the first call.
    static const Level best = Detect();
    return best;
}

bool Supported(Level level)
{
    Level best = Best();
    return level == Level::scalar || level == best || (level == Level::sse2 && best == Level::avx2);
}

const char* Name(Level level)
{
    switch (level) {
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
