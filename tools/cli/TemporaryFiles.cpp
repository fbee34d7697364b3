/*
 * Keeps a fixed table of paths that Claim fills, Release frees and the signal handler unlinks. The
 * handler runs only once RemoveOnSignals has installed it.
 */
#include "tools/cli/TemporaryFiles.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace cli {
namespace {

// Fixed storage, so that the handler only reads memory and calls unlink.
constexpr int kSlots = 8;
struct Slot {
    std::atomic<bool> used{false};
    char path[4096] = {};
};
std::array<Slot, kSlots> g_slots;

void OnSignal(int sig)
{
    for (auto& s : g_slots)
        if (s.used.load())
            ::unlink(s.path);
    // The default action must be back first, or the raised signal would come to this handler
    // again.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

int TemporaryFiles::Claim(const std::filesystem::path& path)
{
    const std::string& text = path.native();
    if (text.size() >= sizeof g_slots[0].path)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (!g_slots[i].used.load()) {
            // The path is complete before used is set, so the handler never sees half a name.
            std::memcpy(g_slots[i].path, text.c_str(), text.size() + 1);
            g_slots[i].used.store(true);
            return i;
        }
    }
    return -1;
}

void TemporaryFiles::Release(int handle)
{
    if (handle >= 0 && handle < kSlots)
        g_slots[handle].used.store(false);
}

void TemporaryFiles::RemoveOnSignals()
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        std::signal(sig, OnSignal);
}

}  // namespace cli
