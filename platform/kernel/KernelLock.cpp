#include "platform/kernel/KernelLock.h"

std::mutex& KernelLock::Mutex()
{
    static std::mutex mutex;
    return mutex;
}

std::condition_variable& KernelLock::Changed()
{
    static std::condition_variable changed;
    return changed;
}

void KernelLock::NotifyAll()
{
    // Taking the lock orders the notification after any waiter's check.
    std::lock_guard lock(Mutex());
    Changed().notify_all();
}
