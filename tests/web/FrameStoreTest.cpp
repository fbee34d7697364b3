#include "host/web/FrameStore.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(FrameStore, NumbersOnlyChangedPictures)
{
    web::FrameStore store;
    EXPECT_EQ(store.Newest().number, 0u);
    EXPECT_EQ(store.Newest().png, nullptr);
    EXPECT_EQ(store.Publish("a"), 1u);
    EXPECT_EQ(store.Publish("a"), 1u);  // the same screen again
    EXPECT_EQ(store.Publish("b"), 2u);
    EXPECT_EQ(*store.Newest().png, "b");
}

TEST(FrameStore, WaitReturnsTheNewerFrameOrTheNewestAfterTheTimeOut)
{
    web::FrameStore store;
    store.Publish("a");
    EXPECT_EQ(store.WaitNewer(0, 0ms).number, 1u);
    EXPECT_EQ(store.WaitNewer(1, 1ms).number, 1u);  // nothing newer came

    std::thread publisher([&] {
        std::this_thread::sleep_for(20ms);
        store.Publish("b");
    });
    web::Frame f = store.WaitNewer(1, 10s);
    publisher.join();
    EXPECT_EQ(f.number, 2u);
    EXPECT_EQ(*f.png, "b");
}

}  // namespace
