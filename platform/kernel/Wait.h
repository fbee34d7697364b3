#pragma once

#include "platform/kernel/KernelObject.h"

#include <cstdint>
#include <initializer_list>
#include <span>

// Waits on one or several kernel objects with a time-out, on the one clock.
class Wait {
public:
    static constexpr std::uint32_t kInfinite = 0xFFFFFFFF;
    // Results other than the index of a signalled object.
    static constexpr int kTimeout = -1;
    static constexpr int kFailed = -2;

    // The index of the first object in the list that is signalled (when
    // several are, the earliest in the list wins), kTimeout after timeoutMs
    // of the clock, kFailed for an empty list or an object that is not open.
    static int ForAny(std::span<const KernelObject* const> objects, std::uint32_t timeoutMs);
    static int ForAny(std::initializer_list<const KernelObject*> objects, std::uint32_t timeoutMs)
    {
        return ForAny(std::span<const KernelObject* const>(objects.begin(), objects.size()), timeoutMs);
    }
    // The same with a deadline on the clock (Clock::NowUs()).
    static int ForAnyUntil(std::span<const KernelObject* const> objects, std::int64_t deadlineUs);
    static int ForAnyUntil(std::initializer_list<const KernelObject*> objects, std::int64_t deadlineUs)
    {
        return ForAnyUntil(std::span<const KernelObject* const>(objects.begin(), objects.size()), deadlineUs);
    }
    static bool ForOne(const KernelObject& object, std::uint32_t timeoutMs)
    {
        return ForAny({&object}, timeoutMs) == 0;
    }

    // Sleeps until the clock reaches deadlineUs.
    static void SleepUntil(std::int64_t deadlineUs);

    // The clock deadline of a time-out from now; INT64_MAX for kInfinite.
    static std::int64_t DeadlineAfterMs(std::uint32_t timeoutMs);
};
