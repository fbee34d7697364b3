#include "platform/kernel/KernelLock.h"

std::mutex& KernelLock::Mutex()
{
    // Outlives the program's globals, whose destructors still wait and signal.
    static std::mutex& mutex = *new std::mutex;
    return mutex;
}

std::condition_variable& KernelLock::Changed()
{
    static std::condition_variable& changed = *new std::condition_variable;
    return changed;
}

void KernelLock::NotifyAll()
{
    // Taking the lock orders the notification after any waiter's check.
    std::lock_guard lock(Mutex());
    Changed().notify_all();
}
