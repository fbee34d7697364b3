/*
 * Drives a web::JacketPort over a real Jacket whose device file system is rooted in a temporary
 * directory. One test walks through attach, codec loss and detach; the other sends the source
 * strings of the page through JacketRequest, sets them on the port and turns the port's state back
 * into the form the page shows.
 */
#include "host/web/JacketPort.h"

#include "host/web/FileCatalog.h"
#include "host/web/JacketRequest.h"
#include "host/web/SystemDeviceRoot.h"
#include "jacket/Jacket.h"
#include "platform/kernel/DeviceFileSystem.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sndfile.h>

namespace {

// The forms the page's jacket panel makes, through the real jacket.
class JacketPortTest : public ::testing::Test {
protected:
    // The root is set before the jacket is created, and the port is built last because it needs
    // the jacket. The ASSERT on the jacket keeps a null pointer from being dereferenced for the
    // port.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(DeviceFileSystem::SetRoot(dir.path(), &error)) << error;
        JacketOptions options;
        options.pace = Jacket::Pace::Fast;
        options.deviceName = "WEB1:";
        jacket = Jacket::Create(options, error);
        ASSERT_TRUE(jacket) << error;
        port = std::make_unique<web::JacketPort>(*jacket);
    }

    // Declared first and so destroyed last: the directory outlives the port and the jacket.
    TempDir dir;
    std::unique_ptr<Jacket> jacket;
    std::unique_ptr<web::JacketPort> port;
};

// The order matters: detach and codec loss are refused while nothing is attached, a second attach
// is refused, and a lost codec still leaves the jacket attached enough to be detached.
TEST_F(JacketPortTest, AttachDetachAndCodecLossWithTheirRefusals)
{
    std::string error;
    EXPECT_FALSE(port->State().attached);
    EXPECT_FALSE(port->Detach(error));
    EXPECT_NE(error.find("not attached"), std::string::npos);
    EXPECT_FALSE(port->LoseCodec(error));
    ASSERT_TRUE(port->Attach(error)) << error;
    EXPECT_TRUE(port->State().attached);
    EXPECT_FALSE(port->Attach(error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(port->LoseCodec(error)) << error;
    EXPECT_TRUE(port->Detach(error)) << error;
    EXPECT_FALSE(port->State().attached);
}

TEST_F(JacketPortTest, EveryFormOfThePageIsAJacketSource)
{
    std::filesystem::create_directories(dir.path() / "Sources");
    // For writing, libsndfile takes the rate, channels and format from here; 4410 frames at 44100
    // Hz make 0.1 s of silence. The file has to be closed before it is used as a source.
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open((dir.path() / "Sources" / "tone.wav").c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    short samples[4410] = {};
    sf_write_short(f, samples, 4410);
    sf_close(f);

    web::SystemDeviceRoot root;
    web::FileCatalog files(root);
    for (const char* form : {"scene:quiet", "scene:office", "scene:street", "scene:factory", "tone:1000:94",
                             "tone:31.5:60", "calibrator:94", "calibrator:114", "noise:pink:70", "noise:white:65.5",
                             "silence", "wav:\\Sources\\tone.wav"}) {
        std::string error;
        std::optional<std::string> resolved = web::JacketRequest::ResolveSource(form, files, error);
        ASSERT_TRUE(resolved) << form << ": " << error;
        EXPECT_TRUE(port->SetSource(*resolved, error)) << form << ": " << error;
        // A round trip: the resolved source may differ from the form, but what is shown must be
        // the form again, character for character.
        EXPECT_EQ(web::JacketRequest::ShownSource(port->State().source, root), form);
    }
    std::string error;
    EXPECT_FALSE(port->SetSource("tone:abc:94", error));
    EXPECT_FALSE(error.empty());
    // A refused source leaves the last good one, the final entry of the loop, in place.
    EXPECT_EQ(web::JacketRequest::ShownSource(port->State().source, root), "wav:\\Sources\\tone.wav");
}

}  // namespace
