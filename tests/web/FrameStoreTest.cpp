/*
 * Checks how the frame store numbers pictures, lets readers wait for a newer one, and puts off
 * encoding until a picture is asked for. Readers pass the number they last saw, so the numbering
 * decides when a wait ends.
 */
#include "host/web/FrameStore.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(FrameStore, NumbersOnlyChangedPictures)
{
    web::FrameStore store;
    // Number 0 with a null picture means nothing is published yet, so waiting on 0 accepts the
    // first frame.
    EXPECT_EQ(store.Newest().number, 0u);
    EXPECT_EQ(store.Newest().picture, nullptr);
    EXPECT_EQ(store.Publish("a"), 1u);
    EXPECT_EQ(store.Publish("a"), 1u);  // the same screen again
    EXPECT_EQ(store.Publish("b"), 2u);
    EXPECT_EQ(*store.Newest().picture->Png(), "b");
}

TEST(FrameStore, WaitReturnsTheNewerFrameOrTheNewestAfterTheTimeOut)
{
    web::FrameStore store;
    store.Publish("a");
    EXPECT_EQ(store.WaitNewer(0, 0ms).number, 1u);
    // A time-out returns frame 1 again, so a caller must compare numbers to tell whether anything
    // came.
    EXPECT_EQ(store.WaitNewer(1, 1ms).number, 1u);  // nothing newer came

    std::thread publisher([&] {
        std::this_thread::sleep_for(20ms);
        store.Publish("b");
    });
    // The 10s is just an upper bound. Should the publish come before the wait, frame 2 is already
    // newer than 1 and the result is the same.
    web::Frame f = store.WaitNewer(1, 10s);
    publisher.join();
    EXPECT_EQ(f.number, 2u);
    EXPECT_EQ(*f.picture->Png(), "b");
}

TEST(FrameStore, AWholePictureIsEncodedOnceWhenFirstAskedFor)
{
    web::FrameStore store;
    int encodes = 0;
    auto patch = std::make_shared<web::FramePatch>();
    patch->bands = "3:2";
    store.Publish(std::make_shared<web::FramePicture>([&] {
                      ++encodes;
                      return std::string("whole");
                  }),
                  patch);
    web::Frame f = store.Newest();
    EXPECT_EQ(f.number, 1u);
    EXPECT_EQ(f.patch->bands, "3:2");
    // Encoded() reports what exists without encoding, while Png() encodes on its first call and
    // reuses the result.
    EXPECT_EQ(f.picture->Encoded(), nullptr);
    EXPECT_EQ(encodes, 0);
    EXPECT_EQ(*f.picture->Png(), "whole");
    EXPECT_EQ(*f.picture->Png(), "whole");
    EXPECT_EQ(encodes, 1);
    // A picture that cannot be encoded is none, and is not tried again.
    web::FramePicture failing([&] {
        ++encodes;
        return std::string();
    });
    EXPECT_EQ(failing.Png(), nullptr);
    EXPECT_EQ(failing.Png(), nullptr);
    // The count goes from 1 to 2 over two calls, so the failure was remembered.
    EXPECT_EQ(encodes, 2);
}

}  // namespace
