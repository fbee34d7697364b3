// The newest chunks' levels that a calibrator check reads.
#include "meter/MeterCore.h"

#include <gtest/gtest.h>

namespace {

TEST(RecentChunks, TheNewestTenOldestFirstAndANewConstantEmptiesThem)
{
    CMeterCore core;
    CMeterCore::ChunkLevel out[CMeterCore::kRecentChunks];
    EXPECT_EQ(core.RecentChunks(out), 0);
    for (int n = 0; n < 3; ++n) {
        CriticalSection::Lock lock(core.m_analysisLock);
        core.NoteChunk(90.0f + static_cast<float>(n), n == 1);
    }
    ASSERT_EQ(core.RecentChunks(out), 3);
    EXPECT_EQ(out[0].laeq, 90.0f);
    EXPECT_TRUE(out[1].outOfRange);
    EXPECT_EQ(out[2].laeq, 92.0f);
    for (int n = 3; n < 14; ++n) {
        CriticalSection::Lock lock(core.m_analysisLock);
        core.NoteChunk(90.0f + static_cast<float>(n), false);
    }
    ASSERT_EQ(core.RecentChunks(out), CMeterCore::kRecentChunks);
    for (int n = 0; n < CMeterCore::kRecentChunks; ++n)
        EXPECT_EQ(out[n].laeq, 94.0f + static_cast<float>(n)) << n;
    // Levels of the constant before are no reading of the new one.
    core.SetCalibration(40.0f);
    EXPECT_EQ(core.RecentChunks(out), 0);
}

}  // namespace
