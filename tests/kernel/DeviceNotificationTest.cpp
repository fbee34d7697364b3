/*
 * Checks that a message queue receives a record for each device of one class that arrives or
 * leaves. The tests register and unregister a do-nothing driver, then drain the queue without
 * waiting and compare the names in order, so the records must be in the queue by the time the
 * registry call returns.
 */
#include "platform/kernel/DeviceNotification.h"
#include "platform/kernel/DeviceDetail.h"
#include "platform/kernel/DriverRegistry.h"
#include "platform/kernel/KernelFaults.h"
#include "platform/kernel/MessageQueue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class NullDriver : public StreamDriver {
public:
    bool Open(std::uint32_t, std::uint32_t) override { return true; }
    void Close() override {}
    bool IoControl(std::uint32_t, void*, std::uint32_t, void*, std::uint32_t, std::uint32_t*) override { return false; }
};

// Its value matters only in that it differs from the class the subscriptions ask for, so devices
// registered under it must not be reported.
constexpr Guid kOtherClass{0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

// "+NAME" for an arrival, "-NAME" for a removal, in the order received.
std::vector<std::string> Drain(MessageQueue& queue)
{
    std::vector<std::string> seen;
    std::uint8_t buffer[160];
    std::uint32_t got = 0;
    // With a time-out of 0 the loop ends at the first read that gives no message, so an empty
    // queue gives an empty list.
    while (queue.Read(buffer, sizeof buffer, &got, 0) == MessageQueue::Status::Ok) {
        DeviceDetail d;
        // Copied out because the byte buffer need not be aligned for the struct; the smaller of
        // the two sizes keeps the copy inside d.
        std::memcpy(&d, buffer, std::min<std::size_t>(got, sizeof d));
        // A record ends with the used part of its name, so its length varies with nameBytes.
        EXPECT_EQ(got, offsetof(DeviceDetail, name) + d.nameBytes);
        seen.push_back((d.attached ? "+" : "-") + std::string(d.name));
    }
    return seen;
}

class DeviceNotificationTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The registry outlives the fixture, so all the names used here are removed, including
        // those a test never registered or has removed itself.
        for (const char* name : {"AAA1:", "BBB1:", "OTH1:"})
            DriverRegistry::Unregister(name);
    }
    // The 160 bytes match the buffer in Drain, so a record that fits the queue can also be read
    // there.
    MessageQueue queue = MessageQueue::Create({160, 0, true});
    std::shared_ptr<NullDriver> driver = std::make_shared<NullDriver>();
};

TEST_F(DeviceNotificationTest, DevicesAlreadyPresentAreReportedAtOnce)
{
    ASSERT_TRUE(DriverRegistry::Register("AAA1:", driver));
    ASSERT_TRUE(DriverRegistry::Register("OTH1:", driver, nullptr, kOtherClass));
    DeviceNotification n = DeviceNotification::Request(queue, DriverRegistry::kStreamDriverClass, true);
    ASSERT_TRUE(n.IsActive());
    EXPECT_EQ(Drain(queue), (std::vector<std::string>{"+AAA1:"}));
}

TEST_F(DeviceNotificationTest, WithoutAllOnlyChangesAreReported)
{
    ASSERT_TRUE(DriverRegistry::Register("AAA1:", driver));
    // AAA1: is registered before the request, so with false its arrival stays unreported and its
    // removal is the first record.
    DeviceNotification n = DeviceNotification::Request(queue, DriverRegistry::kStreamDriverClass, false);
    EXPECT_TRUE(Drain(queue).empty());
    DriverRegistry::Unregister("AAA1:");
    EXPECT_EQ(Drain(queue), (std::vector<std::string>{"-AAA1:"}));
}

TEST_F(DeviceNotificationTest, LaterArrivalsAndRemovalsComeInOrderForTheClassOnly)
{
    DeviceNotification n = DeviceNotification::Request(queue, DriverRegistry::kStreamDriverClass, true);
    ASSERT_TRUE(DriverRegistry::Register("AAA1:", driver));
    ASSERT_TRUE(DriverRegistry::Register("OTH1:", driver, nullptr, kOtherClass));
    ASSERT_TRUE(DriverRegistry::Register("BBB1:", driver));
    DriverRegistry::Unregister("AAA1:");
    DriverRegistry::Unregister("OTH1:");
    EXPECT_EQ(Drain(queue), (std::vector<std::string>{"+AAA1:", "+BBB1:", "-AAA1:"}));
    n.Stop();
    DriverRegistry::Unregister("BBB1:");
    EXPECT_TRUE(Drain(queue).empty()) << "nothing after the subscription ended";
}

TEST_F(DeviceNotificationTest, NeedsAReadableQueueThatHoldsARecord)
{
    MessageQueue small = MessageQueue::Create({8, 0, true});
    EXPECT_FALSE(DeviceNotification::Request(small, DriverRegistry::kStreamDriverClass, true).IsActive());
    MessageQueue writer = queue.OpenOtherEnd();
    EXPECT_FALSE(DeviceNotification::Request(writer, DriverRegistry::kStreamDriverClass, true).IsActive());
    // The same request would succeed without the injected fault, since this queue is readable and
    // large enough.
    KernelFaults::FailNext(KernelFaults::Call::RequestNotifications);
    EXPECT_FALSE(DeviceNotification::Request(queue, DriverRegistry::kStreamDriverClass, true).IsActive());
}

}  // namespace
