/*
 * Hands out a process-wide budget of bytes to writers through one atomic, with -1 standing for no
 * limit.
 */
#include "platform/files/FileFaults.h"

#include <algorithm>
#include <atomic>
#include <cstddef>

namespace {

constexpr std::int64_t kUnlimited = -1;
std::atomic<std::int64_t> g_room{kUnlimited};

}  // namespace

void FileFaults::LimitSpace(std::int64_t bytes) { g_room.store(std::max<std::int64_t>(bytes, 0)); }

void FileFaults::Clear() { g_room.store(kUnlimited); }

std::size_t FileFaults::Take(std::size_t count)
{
    std::int64_t room = g_room.load();
    for (;;) {
        if (room == kUnlimited)
            return count;
        auto n = static_cast<std::int64_t>(std::min<std::uint64_t>(count, static_cast<std::uint64_t>(room)));
        // A failed exchange reloads room, so n is recomputed and two threads never take the same
        // bytes.
        if (g_room.compare_exchange_weak(room, room - n))
            return static_cast<std::size_t>(n);
    }
}
