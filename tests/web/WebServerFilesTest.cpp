/*
 * Tests how the server lists measurements and recordings and lets measurements be downloaded,
 * either as stored or as a CSV table. The fixture fills the root with good files and with near
 * misses such as a directory, a symlink and other file types, and puts a marked file outside it.
 * Tests add files of their own if they need them, call Serve, and compare the replies with the
 * files on disk.
 */
#include "tests/web/RawConnection.h"
#include "tests/web/SampleFiles.h"
#include "tests/web/WebServerFixture.h"

#include "formats/MeasurementFormats.h"
#include "storage/MeasurementReader.h"

#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, which the comparisons with downloaded bodies rely on. A
// file that cannot be opened reads as empty.
std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes the missing parent directories first, because an ofstream would fail without them; an
// existing file is overwritten.
void Touch(const fs::path& p, const std::string& content = "x")
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

// Only the path is encoded, as it may hold backslashes, spaces or any other character; the format
// goes in as given and must be plain letters.
std::string Download(const std::string& path, const std::string& format)
{
    return "/api/files/download?path=" + httplib::detail::encode_query_param(path) + "&format=" + format;
}

// Unlike a fixture that starts its server in SetUp, this one only lays out files, so a test can
// add more or damage one before it calls Serve.
class WebServerFiles : public WebServerFixture {
protected:
    void SetUp() override
    {
        WebServerFixture::SetUp();
        ASSERT_TRUE(WriteSampleMeasurement(root / "My Documents" / "a.tvk"));
        ASSERT_TRUE(WriteSampleMeasurement(root / "Program Files" / "TVK-7" / "TEMPDATA.TVK", 2));
        Touch(root / "My Documents" / "notes.txt");
        Touch(root / "My Documents" / "a.csv");
        // A directory whose name ends like a measurement's: the extension alone must not get it
        // listed or served.
        fs::create_directories(root / "folder.tvk");
        Touch(dir.path() / "outside.tvk", "secret");
        // The link lies inside the root but its target outside, so a check of the path's text
        // alone would let it through. The target holds the word "secret", which the download test
        // looks for in the replies.
        fs::create_symlink(dir.path() / "outside.tvk", root / "link.tvk");
        Touch(root / "Sources" / "street.wav");
        Touch(root / "Sources" / "deep" / "LOUD.WAV");
        Touch(root / "Sources" / "readme.txt");
        Touch(root / "elsewhere.wav");
    }
};

TEST_F(WebServerFiles, ListsTheMeasurementFilesBelowTheRoot)
{
    Serve();
    auto r = Client()->Get("/api/files");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
    // The size is taken from the disk, so the test does not depend on how long the sample is. Of
    // the time only the first two digits are compared, as the file has just been written.
    std::string size = std::to_string(fs::file_size(root / "My Documents" / "a.tvk"));
    EXPECT_NE(r->body.find(R"({"path":"\\My Documents\\a.tvk","size":)" + size + R"(,"time":"20)"), std::string::npos)
        << r->body;
    EXPECT_NE(r->body.find(R"("\\Program Files\\TVK-7\\TEMPDATA.TVK")"), std::string::npos) << r->body;
    for (const char* absent : {"notes.txt", "a.csv", "folder.tvk", "link.tvk", "outside", ".wav"})
        EXPECT_EQ(r->body.find(absent), std::string::npos) << absent << " in " << r->body;
}

// The meter's working file is its own, not a measurement saved by Save As.
TEST_F(WebServerFiles, MarksTheMetersWorkingFileInAnyCase)
{
    Serve();
    auto listed = [&] { return Client()->Get("/api/files")->body; };
    // Before the meter's state names a data file, no entry carries the mark.
    EXPECT_EQ(listed().find("working"), std::string::npos);
    web::MeterState m;
    m.measured = true;
    // Written in lower case while the file on disk is in upper case: device paths are compared
    // without regard to case, and the list keeps the spelling on disk.
    m.dataFile = "\\Program Files\\TVK-7\\tempdata.tvk";
    meter.Set(m);
    std::string body = listed();
    EXPECT_NE(body.find(R"("path":"\\Program Files\\TVK-7\\TEMPDATA.TVK")"), std::string::npos) << body;
    std::size_t at = body.find("TEMPDATA.TVK");
    EXPECT_NE(body.find(R"("working":true})", at), std::string::npos) << body;
    // The first and the last find agree only if the word occurs once, so the other measurement is
    // not marked.
    EXPECT_EQ(body.find("working"), body.rfind("working")) << body;
}

// Any name comes down as it is (RFC 6266 filename*). Read raw: the HTTP
// client would decode the percent signs itself.
TEST_F(WebServerFiles, NamesWithAnyCharactersDownloadIntact)
{
    // Holds what is awkward in a quoted header value or a URL: letters outside ASCII, both kinds
    // of quotes, a semicolon, a percent sign, spaces and brackets.
    const std::string name = "Zoë's \"loud\" room; 100% (日本)";
    ASSERT_TRUE(WriteSampleMeasurement(root / "My Documents" / (name + ".tvk")));
    Serve();
    std::string device = "\\My Documents\\" + name + ".tvk";
    auto disposition = [&](const char* format) {
        RawConnection conn(server->Port());
        conn.Send("GET " + Download(device, format) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        std::string reply = conn.Reply();
        std::size_t at = reply.find("Content-Disposition: ");
        // 21 is the length of "Content-Disposition: ", so the result is the bare value up to the
        // line's end. Without that header the first 40 characters of the reply are returned, and a
        // failure then shows the status line.
        return at == std::string::npos ? reply.substr(0, 40) : reply.substr(at + 21, reply.find("\r\n", at) - at - 21);
    };
    // The plain name puts one underscore for each awkward character, not for each byte: ë is two
    // bytes in UTF-8 but gives one. The second form keeps the name whole, with ë as %C3%AB.
    EXPECT_EQ(disposition("tvk"),
              "attachment; filename=\"Zo__s _loud_ room_ 100_ (__).tvk\"; "
              "filename*=UTF-8''Zo%C3%AB%27s%20%22loud%22%20room%3B%20100%25%20%28%E6%97%A5%E6%9C%AC%29.tvk");
    EXPECT_EQ(disposition("csv"),
              "attachment; filename=\"Zo__s _loud_ room_ 100_ (__).csv\"; "
              "filename*=UTF-8''Zo%C3%AB%27s%20%22loud%22%20room%3B%20100%25%20%28%E6%97%A5%E6%9C%AC%29.csv");
}

TEST_F(WebServerFiles, ListsTheRecordingsOfSources)
{
    Touch(root / "Sources" / "deep" / "take.flac");
    Touch(root / "Sources" / "take.aif");
    Touch(root / "Sources" / "take.raw");
    Touch(root / "Sources" / ".upload-x1.wav");  // still arriving
    Serve();
    auto r = Client()->Get("/api/sources");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    // Recordings are found at any depth below Sources and with the extension in any case. A .raw
    // file, a text file and a recording outside Sources stay out of the list.
    EXPECT_NE(r->body.find(R"("\\Sources\\deep\\LOUD.WAV")"), std::string::npos) << r->body;
    EXPECT_NE(r->body.find(R"("\\Sources\\street.wav")"), std::string::npos) << r->body;
    EXPECT_NE(r->body.find(R"("\\Sources\\deep\\take.flac")"), std::string::npos) << r->body;
    EXPECT_NE(r->body.find(R"("\\Sources\\take.aif")"), std::string::npos) << r->body;
    EXPECT_EQ(r->body.find("take.raw"), std::string::npos) << r->body;
    EXPECT_EQ(r->body.find(".upload"), std::string::npos) << r->body;
    EXPECT_EQ(r->body.find("readme"), std::string::npos) << r->body;
    EXPECT_EQ(r->body.find("elsewhere"), std::string::npos) << r->body;
}

TEST_F(WebServerFiles, DownloadsAsTvkAndAsCsv)
{
    Serve();
    auto c = Client();
    auto tvk = c->Get(Download("\\My Documents\\a.tvk", "tvk").c_str());
    ASSERT_TRUE(tvk);
    EXPECT_EQ(tvk->status, 200);
    EXPECT_EQ(tvk->body, Slurp(root / "My Documents" / "a.tvk"));
    EXPECT_EQ(tvk->get_header_value("Content-Disposition"), "attachment; filename=\"a.tvk\"; filename*=UTF-8''a.tvk");

    auto csv = c->Get(Download("\\My Documents\\a.tvk", "csv").c_str());
    ASSERT_TRUE(csv);
    EXPECT_EQ(csv->status, 200);
    EXPECT_EQ(csv->get_header_value("Content-Disposition"), "attachment; filename=\"a.csv\"; filename*=UTF-8''a.csv");
    EXPECT_EQ(csv->get_header_value("Content-Type").rfind("text/csv", 0), 0u);
    // Reads the same file here without the server, so the table sent can be compared with one made
    // directly from the measurement.
    CFile file;
    ASSERT_TRUE(file.OpenHost(root / "My Documents" / "a.tvk", CFile::modeRead));
    CArchive ar(file, CArchive::load);
    MeasurementFile m = ReadMeasurementFile(ar);
    // These must hold before the next steps: tests[0] needs one test, and the line count below
    // follows from five intervals.
    ASSERT_EQ(m.tests.size(), 1u);
    ASSERT_EQ(m.tests[0].intervals.size(), 5u);
    EXPECT_EQ(csv->body, formats::MeasurementCsv(m));
    EXPECT_EQ(std::count(csv->body.begin(), csv->body.end(), '\n'), 6);  // header and five rows

    // Device paths are case-blind about the extension, and tvk is the default.
    auto upper = c->Get(
        ("/api/files/download?path=" + httplib::detail::encode_query_param("\\Program Files\\TVK-7\\TEMPDATA.TVK"))
            .c_str());
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->status, 200);
    EXPECT_EQ(upper->body, Slurp(root / "Program Files" / "TVK-7" / "TEMPDATA.TVK"));
}

TEST_F(WebServerFiles, NothingOutsideTheRootOrNotAMeasurementIsServed)
{
    Serve();
    auto c = Client();
    // Paths that climb out with either kind of slash, host and drive paths, one without the
    // leading backslash, existing files of other types, a missing file, a directory, a link and a
    // recording. All get the same 404, so the answer does not tell which of them exist.
    const char* paths[] = {
        "",
        "..\\outside.tvk",
        "\\..\\outside.tvk",
        "\\My Documents\\..\\..\\outside.tvk",
        "\\My Documents/../../outside.tvk",
        "/etc/passwd",
        "C:\\outside.tvk",
        "\\\\?\\C:\\x.tvk",
        "My Documents\\a.tvk",
        "\\My Documents\\a.csv",
        "\\My Documents\\notes.txt",
        "\\My Documents\\missing.tvk",
        "\\folder.tvk",
        "\\link.tvk",
        "\\Sources\\street.wav",
    };
    for (const char* p : paths) {
        // Both formats are tried, since a path refused for one must not be readable through the
        // other.
        for (const char* format : {"tvk", "csv"}) {
            auto r = c->Get(Download(p, format).c_str());
            ASSERT_TRUE(r) << p;
            EXPECT_EQ(r->status, 404) << p << " as " << format;
            EXPECT_EQ(r->body.find("secret"), std::string::npos) << p;
            EXPECT_EQ(r->body.rfind("{\"error\":", 0), 0u) << p << ": " << r->body;
        }
    }
    // Written out by hand because Download would take a C string and stop at the null. Read as a C
    // string the path ends before .tvk, read whole it has the right extension; neither may be
    // served.
    auto nul = c->Get("/api/files/download?path=%5Ca%00.tvk&format=tvk");
    ASSERT_TRUE(nul);
    EXPECT_EQ(nul->status, 404);
    // A missing path is treated like an empty one, as a file not found.
    auto noPath = c->Get("/api/files/download?format=csv");
    ASSERT_TRUE(noPath);
    EXPECT_EQ(noPath->status, 404);
}

TEST_F(WebServerFiles, UnknownFormatIs400)
{
    Serve();
    auto c = Client();
    // The path is a good one, so the 400 can only come from the format.
    auto r = c->Get(Download("\\My Documents\\a.tvk", "xml").c_str());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_NE(r->body.find("tvk, csv or checks"), std::string::npos);
}

TEST_F(WebServerFiles, ADamagedFileComesAsTvkButNotAsAHalfTable)
{
    std::string bytes = Slurp(root / "My Documents" / "a.tvk");
    // Cut 100 bytes short, so the start still reads as a measurement but the end is gone.
    Touch(root / "My Documents" / "cut.tvk", bytes.substr(0, bytes.size() - 100));
    Serve();
    auto c = Client();
    auto csv = c->Get(Download("\\My Documents\\cut.tvk", "csv").c_str());
    ASSERT_TRUE(csv);
    // The table is refused as a whole, with the offset of the damage in the message, because rows
    // up to the break would look like a complete measurement.
    EXPECT_EQ(csv->status, 422);
    EXPECT_NE(csv->body.find("damaged at offset"), std::string::npos) << csv->body;
    auto tvk = c->Get(Download("\\My Documents\\cut.tvk", "tvk").c_str());
    ASSERT_TRUE(tvk);
    // The stored form needs no reading of the contents, so the user can still get the damaged
    // file, at its shortened length.
    EXPECT_EQ(tvk->status, 200);
    EXPECT_EQ(tvk->body.size(), bytes.size() - 100);
}

}  // namespace
