/*
 * Checks threads, the critical section and the kernel heap. Threads report through their exit
 * codes, which the tests read after waiting for the end. Destroying a thread object waits for its
 * thread too, so locals captured by reference must be declared before it.
 */
#include "platform/kernel/Thread.h"
#include "platform/kernel/CriticalSection.h"
#include "platform/kernel/KernelFaults.h"
#include "platform/kernel/KernelHeap.h"
#include "platform/kernel/Wait.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Reads through the pointer in the new thread, so the caller's value must live until the thread
// has ended.
std::uint32_t Twice(void* argument) { return 2 * *static_cast<std::uint32_t*>(argument); }

TEST(ThreadTest, RunsWithItsArgumentAndEndsWithTheFunctionsResult)
{
    std::uint32_t value = 21;
    Thread t = Thread::Start(&Twice, &value);
    ASSERT_TRUE(t.IsValid());
    ASSERT_TRUE(t.Wait(Wait::kInfinite));
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(t.ExitCode(), 42u);
}

TEST(ThreadTest, ReportsStillActiveUntilItEnds)
{
    std::atomic<bool> release{false};
    Thread t = Thread::Start([&] {
        while (!release)
            Thread::Sleep(1);
        return 5u;
    });
    EXPECT_TRUE(t.IsRunning());
    // Until release is set the thread cannot end, so its exit code is still the placeholder.
    EXPECT_EQ(t.ExitCode(), Thread::kStillActive);
    EXPECT_FALSE(t.Wait(0));
    release = true;
    EXPECT_TRUE(t.Wait(Wait::kInfinite));
    EXPECT_EQ(t.ExitCode(), 5u);
}

TEST(ThreadTest, DestroyingTheObjectWaitsForTheThread)
{
    std::atomic<int> done{0};
    {
        Thread t = Thread::Start([&] {
            Thread::Sleep(20);
            done = 1;
            return 0u;
        });
    }
    EXPECT_EQ(done.load(), 1);
}

TEST(ThreadTest, InvalidThreadsAndInjectedFailures)
{
    Thread none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(none.Wait(0));
    KernelFaults::FailNext(KernelFaults::Call::CreateThread);
    EXPECT_FALSE(Thread::Start([] { return 0u; }).IsValid());
    // An empty function gives an invalid thread without any injected fault.
    EXPECT_FALSE(Thread::Start(std::function<std::uint32_t()>()).IsValid());
}

TEST(CriticalSectionTest, IsRecursiveForItsOwnerAndExcludesOthers)
{
    CriticalSection section;
    section.Enter();
    {
        CriticalSection::Lock again(section);
        // The attempt needs a thread of its own, because the owner could enter again.
        Thread other = Thread::Start([&] { return section.TryEnter() ? 1u : 0u; });
        ASSERT_TRUE(other.Wait(Wait::kInfinite));
        EXPECT_EQ(other.ExitCode(), 0u) << "another thread must not get in while it is held";
    }
    // Matches the first Enter; the Lock has already given back the second at the end of its block.
    section.Leave();
    Thread other = Thread::Start([&] {
        if (!section.TryEnter())
            return 0u;
        section.Leave();
        return 1u;
    });
    ASSERT_TRUE(other.Wait(Wait::kInfinite));
    EXPECT_EQ(other.ExitCode(), 1u);
}

TEST(KernelHeapTest, GivesZeroedMemoryOrNull)
{
    auto block = KernelHeap::Allocate(160);
    ASSERT_TRUE(block);
    for (int i = 0; i < 160; ++i)
        EXPECT_EQ(block[i], std::byte{0});
    // The next allocation fails and gives null, the failure a caller has to test for.
    KernelFaults::FailNext(KernelFaults::Call::Allocate);
    EXPECT_FALSE(KernelHeap::Allocate(160));
}

}  // namespace
