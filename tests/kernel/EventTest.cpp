/*
 * Checks events and the wait on several objects at once. An event stays set until it is reset, may
 * be shared by name, and fails its operations when it is closed or was never created. Wait::ForAny
 * gives the index of the first signalled object in its list, or a separate code for a time-out or
 * a failure.
 */
#include "platform/kernel/Event.h"
#include "platform/kernel/KernelFaults.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

TEST(EventTest, ManualResetStaysSetForEveryWaiterUntilReset)
{
    Event e = Event::Create(false);
    ASSERT_TRUE(e.IsValid());
    EXPECT_FALSE(e.Wait(0));
    e.Set();
    EXPECT_TRUE(e.Wait(0));
    EXPECT_TRUE(e.Wait(0)) << "a wait must not consume a manual-reset event";
    e.Reset();
    EXPECT_FALSE(e.Wait(0));
    EXPECT_TRUE(Event::Create(true).IsSet());
}

TEST(EventTest, SetReleasesAThreadWaitingWithoutLimit)
{
    Event e = Event::Create();
    // The exit code carries the result of the wait out of the thread: 7 if the event released it,
    // 8 if not.
    Thread waiter = Thread::Start([&] { return e.Wait(Wait::kInfinite) ? 7u : 8u; });
    // May run before the waiter starts to wait or after; the event stays set, so both orders
    // release it.
    e.Set();
    ASSERT_TRUE(waiter.Wait(Wait::kInfinite));
    EXPECT_EQ(waiter.ExitCode(), 7u);
}

TEST(EventTest, CreatingAnExistingNameOpensTheSameEvent)
{
    Event first = Event::Create(false, "tvkTestShared");
    Event second = Event::Create(true, "tvkTestShared");
    EXPECT_FALSE(first.AlreadyExisted());
    EXPECT_TRUE(second.AlreadyExisted());
    EXPECT_FALSE(second.IsSet()) << "the initial state of an existing event is ignored";
    // Both objects stand for one event, so a change through either shows in the other.
    first.Set();
    EXPECT_TRUE(second.IsSet());
    second.Reset();
    EXPECT_FALSE(first.IsSet());
    Event other = Event::Create(false, "tvkTestOther");
    EXPECT_FALSE(other.AlreadyExisted());
    EXPECT_FALSE(other.IsSet());
}

TEST(EventTest, ANameDisappearsWithItsLastHolder)
{
    {
        Event e = Event::Create(true, "tvkTestTransient");
        EXPECT_TRUE(e.IsSet());
    }
    // The block above destroyed the name's only holder, so this creates a new event and its own
    // initial state of false applies.
    Event again = Event::Create(false, "tvkTestTransient");
    EXPECT_FALSE(again.AlreadyExisted());
    EXPECT_FALSE(again.IsSet());
}

TEST(EventTest, ClosedOrInvalidEventsFailEveryOperation)
{
    Event none;
    EXPECT_FALSE(none.Set());
    EXPECT_FALSE(none.Reset());
    // An invalid object is a failure even with a time-out of 0, not a time-out.
    EXPECT_EQ(Wait::ForAny({&none}, 0), Wait::kFailed);
    Event e = Event::Create(true);
    e.Close();
    EXPECT_FALSE(e.IsValid());
    EXPECT_FALSE(e.Wait(0));
}

TEST(EventTest, CreationCanBeMadeToFail)
{
    // The fault hits one creation only; the second, with the same name, succeeds.
    KernelFaults::FailNext(KernelFaults::Call::CreateEvent);
    EXPECT_FALSE(Event::Create(false, "tvkTestFailing").IsValid());
    EXPECT_TRUE(Event::Create(false, "tvkTestFailing").IsValid());
}

// The expected value is the index of the winning event, or kTimeout when none is set.
struct WaitCase {
    const char* name;
    bool set[3];
    int expected;
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class WaitForAnyTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitForAnyTest, TheFirstSignalledObjectInTheListWins)
{
    const WaitCase& c = GetParam();
    Event events[3] = {Event::Create(c.set[0]), Event::Create(c.set[1]), Event::Create(c.set[2])};
    EXPECT_EQ(Wait::ForAny({&events[0], &events[1], &events[2]}, 0), c.expected);
}

// The lowest index wins whatever is set behind it: in twoLast events 1 and 2 are set and the
// answer is 1.
INSTANTIATE_TEST_SUITE_P(Cases, WaitForAnyTest,
                         ::testing::Values(WaitCase{"none", {false, false, false}, Wait::kTimeout},
                                           WaitCase{"last", {false, false, true}, 2},
                                           WaitCase{"middle", {false, true, false}, 1},
                                           WaitCase{"all", {true, true, true}, 0},
                                           WaitCase{"twoLast", {false, true, true}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaitTest, AnEmptyListOrAMissingObjectFails)
{
    EXPECT_EQ(Wait::ForAny({}, 0), Wait::kFailed);
    Event e = Event::Create(true);
    EXPECT_EQ(Wait::ForAny({&e, nullptr}, 0), 0) << "a signalled object ahead of the gap still wins";
    // With the missing object first, the set event behind it is not reached.
    EXPECT_EQ(Wait::ForAny({nullptr, &e}, 0), Wait::kFailed);
}

TEST(WaitTest, AWaitOnSeveralReturnsWhenALaterOneIsSet)
{
    Event a = Event::Create();
    Event b = Event::Create();
    // The index is returned as the exit code, so 1 below stands for b.
    Thread waiter = Thread::Start([&] { return static_cast<std::uint32_t>(Wait::ForAny({&a, &b}, Wait::kInfinite)); });
    b.Set();
    ASSERT_TRUE(waiter.Wait(Wait::kInfinite));
    EXPECT_EQ(waiter.ExitCode(), 1u);
}

}  // namespace
