/*
 * Checks that host paths inside a message are rewritten as device paths while the words around
 * them stay. The device root is set first, since the messages are built from it.
 */
#include "host/web/DeviceMessage.h"

#include "host/web/SystemDeviceRoot.h"
#include "platform/kernel/DeviceFileSystem.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(DeviceMessage, HostPathsBecomeDevicePaths)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(DeviceFileSystem::SetRoot(dir.path() / "root", &error)) << error;
    // Read back from DeviceFileSystem, so the messages spell the root just as it reports it.
    const std::string root = DeviceFileSystem::Root().string();
    web::SystemDeviceRoot device;
    struct Case {
        std::string message, shown;
    } cases[] = {
        {"wav:" + root + "/Sources/a b.wav: cannot convert its rate of 1 Hz",
         "wav:\\Sources\\a b.wav: cannot convert its rate of 1 Hz"},
        {"cannot open \"" + root + "/My Documents/x.tvk\" (gone)", "cannot open \"\\My Documents\\x.tvk\" (gone)"},
        {"two: " + root + "/a.wav, " + root + "/b.wav", "two: \\a.wav, \\b.wav"},
        {"the root " + root, "the root \\"},
        // Beside the root, not below it: the name alone.
        {"wav:" + root + "2/secret/c.wav: no such file", "wav:c.wav: no such file"},
        {"nothing of the host here", "nothing of the host here"},
    };
    // With a root of /t/root, "/t/root/a.wav" must show as "\a.wav", and each path in a message is
    // replaced, not just the first.
    for (const Case& c : cases)
        EXPECT_EQ(web::DeviceMessage::FromHost(c.message, device), c.shown) << c.message;
}

}  // namespace
