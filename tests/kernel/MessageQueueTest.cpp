/*
 * Checks queues that pass whole messages from a write end to a read end. The fixture creates the
 * read end and opens the write end from it, and most reads use a time-out of 0 so that an empty
 * queue shows at once. The tests cover order, size limits, waiting on either side and use as a
 * waitable object.
 */
#include "platform/kernel/MessageQueue.h"
#include "platform/kernel/Event.h"
#include "platform/kernel/KernelFaults.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Status = MessageQueue::Status;

class MessageQueueTest : public ::testing::Test {
protected:
    // Messages of up to 16 bytes with no limit on their number, seen from the read end. It must be
    // declared before writer, which is initialised from it.
    MessageQueue reader = MessageQueue::Create({16, 0, true});
    MessageQueue writer = reader.OpenOtherEnd();

    std::string ReadText(std::uint32_t timeoutMs = 0)
    {
        char buffer[16] = {};
        std::uint32_t got = 0;
        if (reader.Read(buffer, sizeof buffer, &got, timeoutMs) != Status::Ok)
            return "<none>";
        // Built from the length received, since the messages carry no terminator.
        return std::string(buffer, got);
    }
};

TEST_F(MessageQueueTest, MessagesKeepTheirOrderAndBoundaries)
{
    ASSERT_EQ(writer.Write("one", 3), Status::Ok);
    ASSERT_EQ(writer.Write("", 0), Status::Ok);
    ASSERT_EQ(writer.Write("three", 5), Status::Ok);
    EXPECT_EQ(ReadText(), "one");
    EXPECT_EQ(ReadText(), "");
    EXPECT_EQ(ReadText(), "three");
    EXPECT_EQ(ReadText(), "<none>");
}

TEST_F(MessageQueueTest, WithoutALimitTheCountIsUnbounded)
{
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(writer.Write(&i, sizeof i), Status::Ok) << i;
    int value = -1;
    std::uint32_t got = 0;
    for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(reader.Read(&value, sizeof value, &got, 0), Status::Ok);
        ASSERT_EQ(value, i);
    }
}

TEST_F(MessageQueueTest, RefusesMessagesOverTheMaximumAndKeepsOnesTooBigForTheBuffer)
{
    char big[17] = {};
    EXPECT_EQ(writer.Write(big, 17), Status::Failed);
    ASSERT_EQ(writer.Write("sixteen bytes!!!", 16), Status::Ok);
    char small[4];
    std::uint32_t got = 0;
    // A buffer that is too small does not consume the message: got tells the size needed, 16, and
    // the next read still receives it.
    EXPECT_EQ(reader.Read(small, sizeof small, &got, 0), Status::BufferTooSmall);
    EXPECT_EQ(got, 16u);
    EXPECT_EQ(ReadText(), "sixteen bytes!!!");
}

TEST_F(MessageQueueTest, EachEndDoesOnlyItsOwnJob)
{
    std::uint32_t got = 0;
    char buffer[16];
    EXPECT_EQ(reader.Write("x", 1), Status::Failed);
    EXPECT_EQ(writer.Read(buffer, sizeof buffer, &got, 0), Status::Failed);
    reader.Close();
    EXPECT_EQ(writer.Write("x", 1), Status::Failed) << "nobody is left to read";
}

TEST_F(MessageQueueTest, ReadWaitsUpToItsTimeOut)
{
    EXPECT_EQ(ReadText(0), "<none>");
    EXPECT_EQ(ReadText(5), "<none>");
    Thread sender = Thread::Start([&] {
        Thread::Sleep(5);
        return writer.Write("late", 4) == Status::Ok ? 0u : 1u;
    });
    // Waits without limit, so it succeeds whether the sender writes before or after the read
    // begins.
    EXPECT_EQ(ReadText(Wait::kInfinite), "late");
    ASSERT_TRUE(sender.Wait(Wait::kInfinite));
    EXPECT_EQ(sender.ExitCode(), 0u);
}

TEST_F(MessageQueueTest, IsWaitableTogetherWithEvents)
{
    Event stop = Event::Create();
    EXPECT_EQ(Wait::ForAny({&reader, &stop}, 0), Wait::kTimeout);
    writer.Write("m", 1);
    EXPECT_EQ(Wait::ForAny({&reader, &stop}, 0), 0);
    stop.Set();
    EXPECT_EQ(Wait::ForAny({&reader, &stop}, 0), 0) << "both signalled: the first in the list wins";
    // Takes the only message, which leaves the queue unsignalled; stop, at index 1, then wins.
    ReadText();
    EXPECT_EQ(Wait::ForAny({&reader, &stop}, 0), 1);
}

TEST(MessageQueueLimitTest, AFullLimitedQueueMakesWritersWait)
{
    // Room for a single message: the second write times out until the first is read.
    MessageQueue reader = MessageQueue::Create({4, 1, true});
    MessageQueue writer = reader.OpenOtherEnd();
    ASSERT_EQ(writer.Write("a", 1), Status::Ok);
    EXPECT_EQ(writer.Write("b", 1, 0), Status::Timeout);
    char c;
    std::uint32_t got;
    ASSERT_EQ(reader.Read(&c, 1, &got, 0), Status::Ok);
    EXPECT_EQ(writer.Write("b", 1, 0), Status::Ok);
}

TEST(MessageQueueCreateTest, NeedsRoomForAMessage)
{
    // A maximum message size of 0 is refused.
    EXPECT_FALSE(MessageQueue::Create({0, 0, true}).IsValid());
    KernelFaults::FailNext(KernelFaults::Call::CreateMessageQueue);
    EXPECT_FALSE(MessageQueue::Create({160, 0, true}).IsValid());
    EXPECT_TRUE(MessageQueue::Create({160, 0, true}).IsValid());
}

}  // namespace
