/*
 * Checks the driver registry together with the handles that open its devices. A fresh EchoDriver
 * is registered as ECH1: for each test, and the tests open it, send control codes through the
 * handle and count how often the driver is closed. The registry and its count of open handles are
 * shared by the process, so a handle left open would upset the counts here.
 */
#include "platform/kernel/DriverRegistry.h"
#include "platform/kernel/DriverHandle.h"

#include <gtest/gtest.h>

#include <ostream>

#include <atomic>
#include <cstring>

namespace {

// A driver that answers code 1 by copying its input to its output.
class EchoDriver : public StreamDriver {
public:
    bool Open(std::uint32_t, std::uint32_t) override
    {
        // Counted before the answer is given, so a refused open counts too.
        ++opens;
        return accept;
    }
    void Close() override { ++closes; }
    bool IoControl(std::uint32_t code, void* in, std::uint32_t inBytes, void* out, std::uint32_t outBytes,
                   std::uint32_t* returned) override
    {
        // The size check keeps memcpy inside the output buffer; on failure neither out nor
        // returned is touched.
        if (code != 1 || outBytes < inBytes)
            return false;
        std::memcpy(out, in, inBytes);
        *returned = inBytes;
        return true;
    }
    std::atomic<int> opens{0}, closes{0};
    bool accept = true;
};

class DriverRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(DriverRegistry::Register("ECH1:", driver)); }
    // Also runs after a test that has removed the device itself, where there may be nothing left
    // to remove.
    void TearDown() override { DriverRegistry::Unregister("ECH1:"); }

    // The defaults ask for read access and share nothing, so a second open for reading fails while
    // such a handle is alive.
    static DriverHandle OpenEcho(std::uint32_t access = DriverHandle::kRead, std::uint32_t share = 0,
                                 DriverHandle::Error* error = nullptr,
                                 const char* name = "ECH1:", std::uint32_t creation = DriverHandle::kOpenExisting)
    {
        return DriverHandle::Open(name, access, share, creation, error);
    }

    std::shared_ptr<EchoDriver> driver = std::make_shared<EchoDriver>();
};

TEST_F(DriverRegistryTest, OpenControlAndClose)
{
    DriverHandle h = OpenEcho();
    ASSERT_TRUE(h.IsValid());
    EXPECT_NE(h.Value(), DriverHandle::kInvalidValue);
    char in[] = "ping";
    char out[8] = {};
    std::uint32_t returned = 0;
    // Only the four letters are sent, without a terminator; the zeros that fill out end the string
    // for the comparison below.
    ASSERT_TRUE(h.IoControl(1, in, 4, out, sizeof out, &returned));
    EXPECT_EQ(returned, 4u);
    EXPECT_STREQ(out, "ping");
    EXPECT_FALSE(h.IoControl(2, nullptr, 0, nullptr, 0, &returned)) << "the driver's failures come through";
    EXPECT_TRUE(h.Close());
    EXPECT_FALSE(h.IsValid());
    // A second close reports failure and must not reach the driver, whose count stays at 1.
    EXPECT_FALSE(h.Close());
    EXPECT_EQ(driver->closes.load(), 1);
    EXPECT_EQ(DriverRegistry::OpenHandleCount(), 0u);
}

TEST_F(DriverRegistryTest, NamesMatchInAnyLetterCaseAndAreUnique)
{
    // The handle is a temporary that closes at the end of this statement, so it does not hold the
    // device afterwards.
    EXPECT_TRUE(OpenEcho(DriverHandle::kRead, 0, nullptr, "ech1:").IsValid());
    std::string error;
    EXPECT_FALSE(DriverRegistry::Register("ech1:", std::make_shared<EchoDriver>(), &error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    EXPECT_FALSE(DriverRegistry::Register("NOCOLON", std::make_shared<EchoDriver>(), &error));
    EXPECT_FALSE(DriverRegistry::Register("", std::make_shared<EchoDriver>()));
}

// Two opens of the same device, the second tried while the first is still held, and whether the
// second may succeed.
struct OpenCase {
    const char* name;
    std::uint32_t firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
};

// GoogleTest finds this by the type of its argument and prints the case name in place of raw
// bytes.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class DriverSharingTest : public DriverRegistryTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(DriverSharingTest, FollowsTheRulesOfFileSharing)
{
    const OpenCase& c = GetParam();
    DriverHandle first = OpenEcho(c.firstAccess, c.firstShare);
    ASSERT_TRUE(first.IsValid());
    DriverHandle::Error error = DriverHandle::Error::None;
    DriverHandle second = OpenEcho(c.secondAccess, c.secondShare, &error);
    EXPECT_EQ(second.IsValid(), c.secondOpens);
    // The reason is checked only for a refused open.
    if (!c.secondOpens) {
        EXPECT_EQ(error, DriverHandle::Error::SharingViolation);
    }
}

constexpr std::uint32_t R = DriverHandle::kRead, W = DriverHandle::kWrite;
constexpr std::uint32_t SR = DriverHandle::kShareRead, SW = DriverHandle::kShareWrite;

// Sharing is tested in both directions. In writerNeedsShareWrite the second open shares
// everything, but the first allows only readers, so the write access is refused. In
// exclusiveAfterShared the first allows readers, but the second shares nothing while a reader
// already exists. In queryOnlyNeedsNothing the second asks for no access, so the first's share of
// 0 does not stop it.
INSTANTIATE_TEST_SUITE_P(Cases, DriverSharingTest,
                         ::testing::Values(OpenCase{"exclusiveBlocksReaders", R, 0, R, SR, false},
                                           OpenCase{"exclusiveAfterShared", R, SR, R, 0, false},
                                           OpenCase{"bothShareRead", R, SR, R, SR, true},
                                           OpenCase{"writerNeedsShareWrite", R, SR, W, SR | SW, false},
                                           OpenCase{"readWriteShared", R | W, SR | SW, R, SR | SW, true},
                                           OpenCase{"queryOnlyNeedsNothing", R, 0, 0, SR, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriverRegistryTest, RefusesWhatIsNotAnExistingDevice)
{
    DriverHandle::Error error = DriverHandle::Error::None;
    EXPECT_FALSE(OpenEcho(R, 0, &error, "NONE1:").IsValid());
    EXPECT_EQ(error, DriverHandle::Error::NotFound);
    // Every creation mode listed here, and 0 as well, is refused even though the device exists;
    // the other tests open it with kOpenExisting.
    for (std::uint32_t creation : {DriverHandle::kCreateNew, DriverHandle::kCreateAlways, DriverHandle::kOpenAlways,
                                   DriverHandle::kTruncateExisting, 0u}) {
        EXPECT_FALSE(OpenEcho(R, 0, &error, "ECH1:", creation).IsValid()) << creation;
        EXPECT_EQ(error, DriverHandle::Error::InvalidParameter);
    }
    // The device exists and the parameters are good, so the refusal can only come from the
    // driver's own Open.
    driver->accept = false;
    EXPECT_FALSE(OpenEcho(R, 0, &error).IsValid());
    EXPECT_EQ(error, DriverHandle::Error::Refused);
}

TEST_F(DriverRegistryTest, HandlesOfARemovedDeviceFailUntilClosed)
{
    DriverHandle h = OpenEcho();
    // The device goes while h is still open: the handle then fails its calls with DeviceRemoved
    // but still has to be closed, and the driver sees one close in total.
    ASSERT_TRUE(DriverRegistry::Unregister("ECH1:"));
    EXPECT_FALSE(DriverRegistry::IsRegistered("ECH1:"));
    char in[2] = {}, out[2];
    std::uint32_t returned = 0;
    DriverHandle::Error error = DriverHandle::Error::None;
    EXPECT_FALSE(h.IoControl(1, in, 2, out, 2, &returned, &error));
    EXPECT_EQ(error, DriverHandle::Error::DeviceRemoved);
    EXPECT_TRUE(h.Close());
    EXPECT_EQ(driver->closes.load(), 1);
    // Loaded again, it opens anew.
    ASSERT_TRUE(DriverRegistry::Register("ECH1:", driver));
    EXPECT_TRUE(OpenEcho().IsValid());
}

TEST_F(DriverRegistryTest, TheInvalidHandleFailsEveryCall)
{
    DriverHandle none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.Value(), DriverHandle::kInvalidValue);
    // Starts at 99 so that the check for 0 below proves the failed call wrote to it.
    std::uint32_t returned = 99;
    DriverHandle::Error error = DriverHandle::Error::None;
    EXPECT_FALSE(none.IoControl(1, nullptr, 0, nullptr, 0, &returned, &error));
    EXPECT_EQ(error, DriverHandle::Error::InvalidHandle);
    EXPECT_EQ(returned, 0u);
    EXPECT_FALSE(none.Close());
}

TEST_F(DriverRegistryTest, MovingAHandleMovesTheOwnership)
{
    DriverHandle a = OpenEcho();
    DriverHandle b = std::move(a);
    EXPECT_FALSE(a.IsValid());  // NOLINT(bugprone-use-after-move): the moved-from state is the point
    EXPECT_TRUE(b.IsValid());
    DriverHandle c;
    c = std::move(b);
    EXPECT_TRUE(c.IsValid());
    // Three handle objects have existed by now, but the moves left a single open one.
    EXPECT_EQ(DriverRegistry::OpenHandleCount(), 1u);
    // Assigning over an open handle closes it, which takes the count from 1 to 0.
    c = DriverHandle();
    EXPECT_EQ(DriverRegistry::OpenHandleCount(), 0u);
}

}  // namespace
