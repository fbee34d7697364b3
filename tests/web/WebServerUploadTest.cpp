/*
 * Sends sound files to /api/sources and checks both the reply and what is left in \Sources on
 * disk. The fixture makes one playable recording, Send posts it or a spoilt variant under a chosen
 * name, and Folder lists what stayed behind. A refusal is complete only when the status fits and
 * no new file remains, hidden ones included. Chunked requests go through a raw connection, since
 * their size must not be announced beforehand.
 */
#include "tests/web/RawConnection.h"
#include "tests/web/SampleRecordings.h"
#include "tests/web/WebServerFixture.h"

#include "jacket/WavSource.h"

#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Reads in binary so that the bytes can be compared with what was sent. A file that cannot be
// opened gives an empty string, not an error.
std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Recordings sent from the page into \Sources: written aside, checked with
// the jacket's own reader and named only when whole and playable.
class WebServerUpload : public WebServerFixture {
protected:
    void SetUp() override
    {
        WebServerFixture::SetUp();
        // One second of a constant 0.25 at 44100 Hz. At two bytes a sample that is about 88 KB,
        // well under the default limit of 1 MB set in Serve.
        tone = samples::Wav(44100, std::vector<float>(44100, 0.25f), false);
    }
    void Serve(std::size_t maxUpload = 1024 * 1024)
    {
        web::WebServerOptions o = Quick();
        o.maxUpload = maxUpload;
        WebServerFixture::Serve(o);
    }
    httplib::Result Send(const std::string& name, const std::string& bytes,
                         const char* type = "application/octet-stream")
    {
        // The name is percent-encoded so that spaces, slashes, quotes and non-ASCII letters reach
        // the server as part of the name and do not break up the query.
        return Client()->Post(("/api/sources?name=" + httplib::detail::encode_query_param(name)).c_str(), bytes, type);
    }
    // Names in \Sources, hidden ones too: nothing half-written may stay.
    std::vector<std::string> Folder() const
    {
        std::vector<std::string> names;
        // With an error code, a folder that does not exist gives an empty list instead of an
        // exception. Tests that expect nothing to be kept therefore pass whether or not the server
        // has created \Sources.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(root / "Sources", ec))
            names.push_back(e.path().filename().string());
        // Directory order is unspecified, so the names are sorted before they are compared.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string tone;
};

TEST_F(WebServerUpload, APlayableRecordingIsNamedListedAndPlayable)
{
    Serve();
    auto r = Send("Zoë's tone.wav", tone);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 201) << r->body;
    EXPECT_EQ(r->body, R"({"path":"\\Sources\\Zoë's tone.wav","size":)" + std::to_string(tone.size()) + "}");
    EXPECT_EQ(Folder(), std::vector<std::string>{"Zoë's tone.wav"});
    EXPECT_EQ(Slurp(root / "Sources" / "Zoë's tone.wav"), tone);
    auto list = Client()->Get("/api/sources");
    EXPECT_NE(list->body.find(R"("\\Sources\\Zoë's tone.wav")"), std::string::npos) << list->body;
    // And the panel can choose it.
    auto chosen = PostJson("/api/jacket", R"({"action":"source","source":"wav:\\Sources\\Zoë's tone.wav"})");
    EXPECT_EQ(chosen->status, 200) << chosen->body;
    // The page speaks of \Sources\..., but the jacket is handed the path on the host, so the
    // prefix has been translated on the way.
    EXPECT_EQ(jacket.State().source, "wav:" + (root / "Sources" / "Zoë's tone.wav").string());
}

TEST_F(WebServerUpload, OtherFormatsTheJacketReadsAreTaken)
{
    // A FLAC file made by libsndfile, as any recorder would.
    fs::path made = dir.path() / "made.flac";
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(made.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    // Samples for two channels lie interleaved, so 9600 values make 4800 frames, a tenth of a
    // second at 48000 Hz. This local vector hides the fixture's member called frames.
    std::vector<short> frames(2 * 4800, 1000);
    sf_writef_short(f, frames.data(), 4800);
    // Closing writes out what libsndfile still holds. Read before this, the file could be
    // incomplete.
    sf_close(f);
    Serve();
    auto r = Send("street.FLAC", Slurp(made));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 201) << r->body;
    std::string error;
    EXPECT_TRUE(WavSource::Open((root / "Sources" / "street.FLAC").string(), error)) << error;
}

TEST_F(WebServerUpload, BadNamesAreRefusedBeforeAnythingIsWritten)
{
    Serve();
    // Paths are refused in both slash styles and with a drive letter, and names with characters
    // that reorder displayed text are refused because they can make an ending look like another.
    // Some literals are split before "b.wav" because a hex escape takes in every hex digit that
    // follows, and b is one.
    struct Case {
        std::string name;
        const char* message;
    } cases[] = {
        {"", "needs a file name"},
        {"notes.txt", "not named as a sound file"},
        {"..\\..\\outside.wav", "plain file name"},
        {"../outside.wav", "plain file name"},
        {"/tmp/x.wav", "plain file name"},
        {"C:x.wav", "plain file name"},
        {".upload-abc.wav", "begin or end with a dot"},
        {std::string(200, 'a') + ".wav", "bytes long at most"},
        {"evil\xE2\x80\xAEvaw.wav", "turn the direction of text"},
        {"a\xE2\x81\xA6"
         "b.wav",
         "turn the direction of text"},
        {"a\xE2\x80\x8F"
         "b.wav",
         "turn the direction of text"},
        {"a\xD8\x9C"
         "b.wav",
         "turn the direction of text"},
    };
    for (const Case& c : cases) {
        auto r = Send(c.name, tone);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->status, 400) << c.name << ": " << r->body;
        EXPECT_NE(r->body.find(c.message), std::string::npos) << c.name << ": " << r->body;
        // The message goes to the page, so it must not show where the device's root lies on the
        // host.
        EXPECT_EQ(r->body.find(root.string()), std::string::npos) << r->body;
    }
    EXPECT_TRUE(Folder().empty());
    // Looks outside the root as well, as an empty \Sources would not show a file that had climbed
    // out of it.
    EXPECT_FALSE(fs::exists(dir.path() / "outside.wav"));
    // Without a name at all.
    auto r = Client()->Post("/api/sources", tone, "application/octet-stream");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
}

TEST_F(WebServerUpload, TooLargeIsRefusedAndLeavesNothing)
{
    Serve(64 * 1024);
    std::string big = samples::Wav(44100, std::vector<float>(40000, 0.25f), false);  // 80 KB
    auto r = Send("big.wav", big);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 413);
    EXPECT_NE(r->body.find("too large"), std::string::npos) << r->body;
    // The message gives the limit in megabytes: 64 KB / 1024 = 0.0625 MB.
    EXPECT_NE(r->body.find("0.0625 MB"), std::string::npos) << r->body;

    // Sent in chunks without a length: refused once it passes the limit.
    RawConnection conn(server->Port());
    ASSERT_TRUE(conn.Connected());
    std::string head = "POST /api/sources?name=chunked.wav HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                       "Content-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n\r\n";
    std::string body;
    // Each chunk is its size in hex, a line end, the bytes and another line end, so a full piece
    // of 8192 bytes starts with "2000". The zero-sized chunk added when sending ends the body.
    // Without a Content-Length the server can only find out the size by counting.
    for (std::size_t at = 0; at < big.size(); at += 8192) {
        std::string piece = big.substr(at, 8192);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        body += size + piece + "\r\n";
    }
    conn.Send(head + body + "0\r\n\r\n");
    EXPECT_EQ(StatusOf(conn.Reply()), "413");
    EXPECT_TRUE(Folder().empty());
}

// A recording sent in chunks, over a limit larger than the part of a
// refused body that is always read, gets its 413, not a reset.
TEST_F(WebServerUpload, AChunkedUploadOverALargeLimitGets413)
{
    Serve(2 * 1024 * 1024);
    RawConnection conn(server->Port());
    ASSERT_TRUE(conn.Connected());
    std::string request = "POST /api/sources?name=large.wav HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                          "Content-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Hex 10000 is 65536 bytes, so 48 pieces make 3145728 bytes, 1 MB over the limit of 2 MB.
    const std::string piece = std::string("10000\r\n") + std::string(0x10000, 'x') + "\r\n";
    for (int i = 0; i < 48; ++i)  // 3 MB
        request += piece;
    // The whole request is sent before the reply is read. If the server closed the connection with
    // much of the body unread, TCP could reset it and the 413 would be lost.
    ASSERT_TRUE(conn.Send(request + "0\r\n\r\n"));
    std::string reply = conn.Reply();
    EXPECT_EQ(StatusOf(reply), "413") << reply.substr(0, 80);
    EXPECT_NE(reply.find("too large"), std::string::npos) << reply.substr(0, 200);
    EXPECT_TRUE(Folder().empty());
}

TEST_F(WebServerUpload, WhatTheJacketCannotPlayIsNotKept)
{
    Serve();
    // Name and content type are fine in each case, so the 422 comes from the bytes alone. The
    // first 40 bytes of the tone are less than a complete WAV header, which takes at least 44. The
    // NaN case is well-formed as a file and fails only on its sample values.
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"text.wav", "just some text, not a recording", "the jacket cannot play it"},
        {"empty.wav", "", "is empty"},
        {"cut.wav", tone.substr(0, 40), "the jacket cannot play it"},
        {"nan.wav", samples::Wav(44100, std::vector<float>(100, std::numeric_limits<float>::quiet_NaN()), true),
         "not a finite number"},
    };
    for (const Case& c : cases) {
        auto r = Send(c.name, c.bytes);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->status, 422) << c.name << ": " << r->body;
        EXPECT_NE(r->body.find(c.message), std::string::npos) << c.name << ": " << r->body;
        EXPECT_NE(r->body.find(c.name), std::string::npos) << r->body;
        // Neither the hidden file's name nor a host path.
        EXPECT_EQ(r->body.find(".upload"), std::string::npos) << r->body;
        EXPECT_EQ(r->body.find(root.string()), std::string::npos) << r->body;
    }
    EXPECT_TRUE(Folder().empty());
}

TEST_F(WebServerUpload, ANameTakenInAnyCaseKeepsItsRecording)
{
    fs::create_directories(root / "Sources");
    // The temporary stream is closed at the end of this statement, so the whole recording is on
    // disk before the server starts.
    std::ofstream(root / "Sources" / "Street.wav", std::ios::binary) << tone;
    Serve();
    for (const char* name : {"Street.wav", "STREET.WAV", "street.wav"}) {
        // The recording sent differs from the one in place, so overwriting it would show in the
        // byte comparison after the loop. The names differing only in case must be refused even
        // where the host's file system would keep them apart.
        auto r = Send(name, samples::Wav(8000, std::vector<float>(800, 0.5f), false));
        ASSERT_TRUE(r) << name;
        EXPECT_EQ(r->status, 409) << name << ": " << r->body;
        EXPECT_NE(r->body.find("another name"), std::string::npos) << r->body;
    }
    EXPECT_EQ(Slurp(root / "Sources" / "Street.wav"), tone);
    EXPECT_EQ(Folder(), std::vector<std::string>{"Street.wav"});
}

TEST_F(WebServerUpload, OnlyBytesMayBeSent)
{
    Serve();
    // Types a page of another site can send without asking first, and JSON.
    for (const char* type : {"text/plain", "multipart/form-data; boundary=x", "application/x-www-form-urlencoded",
                             "application/json", "audio/wav"}) {
        // Bytes and name would be accepted under application/octet-stream, so the type is the only
        // cause of the 415. Even audio/wav is refused.
        auto r = Send("a.wav", tone, type);
        ASSERT_TRUE(r) << type;
        EXPECT_EQ(r->status, 415) << type;
    }
    EXPECT_TRUE(Folder().empty());
}

TEST_F(WebServerUpload, TheLimitsAreThePages)
{
    // An unusual limit shows that the reply follows the server's option: 5 * 1024 * 1024 =
    // 5242880.
    Serve(5 * 1024 * 1024);
    auto r = Client()->Get("/api/limits");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    // Only the start of the body is fixed, up to the first format. The rest of the list is checked
    // just for wav and flac, so further formats may appear without breaking the test.
    EXPECT_EQ(r->body.rfind(R"({"toneHz":{"min":1,"max":22000},"levelDb":{"min":-20,"max":180},)"
                            R"("upload":{"maxBytes":5242880,"folder":"\\Sources","formats":["aif",)",
                            0),
              0u)
        << r->body;
    EXPECT_NE(r->body.find(R"("wav")"), std::string::npos) << r->body;
    EXPECT_NE(r->body.find(R"("flac")"), std::string::npos) << r->body;
}

}  // namespace
