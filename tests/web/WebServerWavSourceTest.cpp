/*
 * Lets the page choose recordings for a real jacket and checks that playable ones are taken and
 * others refused with the old source kept. SetUp() creates the jacket, the port over it and the
 * Sources folder; a test then writes its files, calls Serve() and picks them by name with
 * Choose(). The outcome is read both from the HTTP answer and from the port's state.
 */
#include "host/web/JacketPort.h"
#include "jacket/Jacket.h"
#include "tests/web/SampleRecordings.h"
#include "tests/web/WebServerFixture.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <vector>

namespace {

// The page's jacket panel over the real jacket: the recordings it may
// pick from \Sources, sound or not.
class WebServerWavSource : public WebServerFixture {
protected:
    void SetUp() override
    {
        WebServerFixture::SetUp();
        JacketOptions options;
        options.pace = Jacket::Pace::Fast;
        options.deviceName = "WAV1:";
        std::string error;
        real = Jacket::Create(options, error);
        // A fatal failure here makes the test framework skip the test body, so no test runs on
        // without a jacket.
        ASSERT_TRUE(real) << error;
        port = std::make_unique<web::JacketPort>(*real);
        std::filesystem::create_directories(root / "Sources");
    }
    // Hides the fixture's Serve(), because the server must be given the port over the real jacket.
    // Port 0 lets the system pick a free one.
    void Serve()
    {
        server =
            std::make_unique<web::WebServer>(web::WebPorts{&frames, &input, port.get(), &meter, &deviceRoot}, Quick());
        std::string error;
        ASSERT_TRUE(server->Start("127.0.0.1", 0, "", error)) << error;
    }
    void Write(const char* name, const std::string& bytes)
    {
        std::ofstream(root / "Sources" / name, std::ios::binary) << bytes;
    }
    // The name goes into the JSON as it is, so it must hold no quotes or backslashes. The doubled
    // backslashes around Sources are JSON escapes for single ones.
    httplib::Result Choose(const std::string& name)
    {
        return PostJson("/api/jacket", R"({"action":"source","source":"wav:\\Sources\\)" + name + "\"}");
    }

    std::unique_ptr<Jacket> real;
    std::unique_ptr<web::JacketPort> port;
};

TEST_F(WebServerWavSource, ASoundRecordingIsTaken)
{
    Write("tone.wav", samples::Wav(44100, std::vector<float>(4410, 0.25f), false));
    // A rate other than that of tone.wav, which the jacket must be able to convert.
    Write("low.wav", samples::Wav(8000, std::vector<float>(800, 0.25f), false));
    Serve();
    for (const char* name : {"tone.wav", "low.wav"}) {
        auto r = Choose(name);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200) << name << ": " << r->body;
        EXPECT_NE(r->body.find(std::string(R"("source":"wav:\\Sources\\)") + name), std::string::npos) << r->body;
    }
}

// Samples that are no numbers, and rates the jacket cannot convert to its
// own, are refused with the reason; the old source plays on.
TEST_F(WebServerWavSource, UnplayableRecordingsAreRefusedWithTheReason)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The first two files have bad samples at an ordinary rate and need the floating-point form to
    // hold them. The next two have good samples and only an impossible rate. The last is four
    // bytes long and ends before any format is told.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"nan.wav", samples::Wav(44100, std::vector<float>(4410, nan), true)},
        {"inf.wav", samples::Wav(44100, {0.1f, inf, -inf, 0.2f}, true)},
        {"one-hertz.wav", samples::Wav(1, std::vector<float>(10, 0.25f), false)},
        {"one-gigahertz.wav", samples::Wav(1000000000, std::vector<float>(10, 0.25f), false)},
        {"not-sound.wav", "RIFF"},
    };
    for (const Case& c : cases)
        Write(c.name, c.bytes);
    Serve();
    for (const Case& c : cases) {
        // Read again for each file, so a refusal that changed the source is reported for the file
        // that caused it.
        std::string before = port->State().source;
        auto r = Choose(c.name);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->status, 400) << c.name << ": " << r->body;
        EXPECT_NE(r->body.find(std::string(R"(\\Sources\\)") + c.name), std::string::npos) << r->body;
        EXPECT_EQ(r->body.find(root.string()), std::string::npos) << r->body;
        // One sentence for the page, not the command line's list of forms.
        EXPECT_EQ(r->body.find("accepted forms"), std::string::npos) << r->body;
        EXPECT_EQ(port->State().source, before) << c.name;
    }
}

}  // namespace
