#include "host/mqtt/DiskQueue.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace mqtt {
namespace {

std::unique_ptr<DiskQueue> OpenQueue(const std::filesystem::path& folder, std::uint64_t limit = 1 << 20)
{
    std::string error;
    auto q = DiskQueue::Open(folder, limit, error);
    EXPECT_TRUE(q) << error;
    return q;
}

void PushN(DiskQueue& q, int n, const std::string& payload = "x")
{
    std::string error;
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(q.Push("t/m/interval", payload + std::to_string(i), false, error)) << error;
}

std::vector<std::uint64_t> Drain(DiskQueue& q)
{
    std::vector<std::uint64_t> seqs;
    while (auto m = q.Next())
        seqs.push_back(m->seq);
    return seqs;
}

TEST(DiskQueue, HandsOutInOrderAndAgainFromTheOldestUnacknowledgedAfterARewind)
{
    TempDir dir;
    auto q = OpenQueue(dir.path());
    PushN(*q, 5);
    auto m = q->Next();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->seq, 1u);
    EXPECT_EQ(m->topic, "t/m/interval");
    EXPECT_EQ(m->payload, "x0");
    EXPECT_EQ(Drain(*q), (std::vector<std::uint64_t>{2, 3, 4, 5}));
    q->Acknowledge(2);
    q->Rewind();
    EXPECT_EQ(Drain(*q), (std::vector<std::uint64_t>{3, 4, 5}));
    EXPECT_EQ(q->Waiting(), 3u);
}

TEST(DiskQueue, WhatWasNotAcknowledgedSurvivesARestartAndNumberingGoesOn)
{
    TempDir dir;
    {
        auto q = OpenQueue(dir.path());
        PushN(*q, 4);
        Drain(*q);
        q->Acknowledge(3);
    }
    auto q = OpenQueue(dir.path());
    EXPECT_EQ(Drain(*q), (std::vector<std::uint64_t>{4}));
    EXPECT_EQ(q->NextSeq(), 5u);
    q->Acknowledge(4);
    q.reset();
    // Everything acknowledged: the numbers still go on.
    q = OpenQueue(dir.path());
    EXPECT_EQ(q->NextSeq(), 5u);
    EXPECT_TRUE(Drain(*q).empty());
}

TEST(DiskQueue, NumbersAreNeverGivenTwiceThoughTheAcknowledgedFileIsBehind)
{
    TempDir dir;
    {
        auto q = OpenQueue(dir.path());
        PushN(*q, 100);
        Drain(*q);
        q->Acknowledge(100);
    }
    // Opened again with nothing waiting: no message is left on disk.
    OpenQueue(dir.path()).reset();
    // A crash before the file "acked" was written again.
    std::ofstream(dir.path() / "acked", std::ios::trunc) << "1\n";
    auto q = OpenQueue(dir.path());
    EXPECT_EQ(q->NextSeq(), 101u);
}

TEST(DiskQueue, ARecordCutShortByACrashEndsTheQueueAndIsWrittenOver)
{
    TempDir dir;
    std::filesystem::path segment;
    {
        auto q = OpenQueue(dir.path());
        PushN(*q, 3);
    }
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().extension() == ".seg" && std::filesystem::file_size(e.path()) > 0)
            segment = e.path();
    ASSERT_FALSE(segment.empty());
    std::filesystem::resize_file(segment, std::filesystem::file_size(segment) - 2);
    auto q = OpenQueue(dir.path());
    EXPECT_EQ(Drain(*q), (std::vector<std::uint64_t>{1, 2}));
    PushN(*q, 1);
    EXPECT_EQ(Drain(*q), (std::vector<std::uint64_t>{3}));
}

TEST(DiskQueue, AFullQueueDropsItsOldestMessagesAndCountsThem)
{
    TempDir dir;
    const std::string payload(1000, 'p');
    auto q = OpenQueue(dir.path(), 64 * 1024);
    PushN(*q, 200, payload);
    EXPECT_LE(q->Bytes(), 64u * 1024);
    EXPECT_GT(q->Dropped(), 0u);
    EXPECT_EQ(q->Dropped() + q->Waiting(), 200u);
    auto seqs = Drain(*q);
    ASSERT_FALSE(seqs.empty());
    // What is left is the newest, whole and in order.
    EXPECT_EQ(seqs.back(), 200u);
    EXPECT_EQ(seqs.size(), q->Waiting());
    for (std::size_t i = 1; i < seqs.size(); ++i)
        EXPECT_EQ(seqs[i], seqs[i - 1] + 1);
}

TEST(DiskQueue, AFolderThatCannotBeMadeIsRefusedWithItsReason)
{
    TempDir dir;
    std::ofstream(dir.path() / "file") << "x";
    std::string error;
    EXPECT_FALSE(DiskQueue::Open(dir.path() / "file" / "queue", 1 << 20, error));
    EXPECT_NE(error.find("cannot make the queue folder"), std::string::npos) << error;
}

}  // namespace
}  // namespace mqtt
