/*
 * Keeps one atomic countdown per call kind: FailNext sets it, Consume takes one from it, and Clear
 * zeroes them all.
 */
#include "platform/kernel/KernelFaults.h"

#include <array>
#include <atomic>

namespace {

std::array<std::atomic<int>, static_cast<int>(KernelFaults::Call::Count)>& Pending()
{
    static std::array<std::atomic<int>, static_cast<int>(KernelFaults::Call::Count)> pending{};
    return pending;
}

}  // namespace

void KernelFaults::FailNext(Call call, int times) { Pending()[static_cast<int>(call)].store(times > 0 ? times : 0); }

void KernelFaults::Clear()
{
    for (auto& p : Pending())
        p.store(0);
}

bool KernelFaults::Consume(Call call)
{
    auto& p = Pending()[static_cast<int>(call)];
    int n = p.load();
    // A failed exchange reloads n, so two threads cannot both take the last failure.
    while (n > 0) {
        if (p.compare_exchange_weak(n, n - 1))
            return true;
    }
    return false;
}
