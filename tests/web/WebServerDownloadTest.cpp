/*
 * Downloads measurements over HTTP, as stored bytes and as a CSV table, and compares them with the
 * file on disk or with the table the formatter makes of it. The fixture writes one long
 * measurement before each test and keeps its bytes, from which tests cut ranges or build damaged
 * copies. Since the table is made while it is sent, damage shows either as an error status or as a
 * reply that breaks off. The last test checks that the file list finds measurements among many
 * other files.
 */
#include "tests/web/RawConnection.h"
#include "tests/web/SampleFiles.h"
#include "tests/web/WebServerFixture.h"

#include "formats/MeasurementFormats.h"
#include "storage/MeasurementReader.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so the bytes can be compared with a download one for one. A file that
// cannot be opened gives an empty string.
std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const char* kTvk = "/api/files/download?path=%5Cm.tvk&format=tvk";
const char* kCsv = "/api/files/download?path=%5Cm.tvk&format=csv";

// With 3000 intervals the file is long enough for damage in its middle or at its end to lie beyond
// the first rows of the table.
class WebServerDownload : public WebServerFixture {
protected:
    void SetUp() override
    {
        WebServerFixture::SetUp();
        ASSERT_TRUE(WriteSampleMeasurement(root / "m.tvk", 3000));
        bytes = Slurp(root / "m.tvk");
    }
    std::string bytes;
};

TEST_F(WebServerDownload, RangesOfATvkFile)
{
    Serve();
    const std::uint64_t size = bytes.size();
    const std::string n = std::to_string(size);
    // An end past the file is cut to the last byte, and "-5" means the last five bytes. A start at
    // or past the size gives 416, as does a suffix of zero. The start 18446744073709551615 is the
    // largest 64-bit value, where adding one would wrap to 0.
    struct Case {
        std::string range;
        int status;
        std::string contentRange;
        std::uint64_t first, length;
    } cases[] = {
        {"bytes=0-9", 206, "bytes 0-9/" + n, 0, 10},
        {"bytes=100-", 206, "bytes 100-" + std::to_string(size - 1) + "/" + n, 100, size - 100},
        {"bytes=-5", 206, "bytes " + std::to_string(size - 5) + "-" + std::to_string(size - 1) + "/" + n, size - 5, 5},
        {"bytes=10-99999999999", 206, "bytes 10-" + std::to_string(size - 1) + "/" + n, 10, size - 10},
        {"bytes=0-1,5-6", 200, "", 0, size},  // several ranges: the whole file
        {"bytes=9-3", 200, "", 0, size},      // not a range: ignored
        {"pages=1-2", 200, "", 0, size},
        {"bytes=" + n + "-", 416, "bytes */" + n, 0, 0},
        {"bytes=" + n + "-" + std::to_string(size + 10), 416, "bytes */" + n, 0, 0},
        {"bytes=18446744073709551615-", 416, "bytes */" + n, 0, 0},
        {"bytes=-0", 416, "bytes */" + n, 0, 0},
    };
    for (const Case& c : cases) {
        auto r = Client()->Get(kTvk, {{"Range", c.range}});
        ASSERT_TRUE(r) << c.range;
        EXPECT_EQ(r->status, c.status) << c.range;
        // A missing header reads as an empty string, so for status 200 this also checks that no
        // Content-Range is sent.
        EXPECT_EQ(r->get_header_value("Content-Range"), c.contentRange) << c.range;
        // A 416 reply carries a message and no part of the file, so the length and body checks
        // below do not apply.
        if (c.status == 416) {
            EXPECT_NE(r->body.find("past the end"), std::string::npos) << r->body;
            continue;
        }
        EXPECT_EQ(r->get_header_value("Content-Length"), std::to_string(c.length)) << c.range;
        EXPECT_EQ(r->body, bytes.substr(c.first, c.length)) << c.range;
    }
}

TEST_F(WebServerDownload, TheCsvIsStreamedAndWhole)
{
    Serve();
    auto r = Client()->Get(kCsv);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    // Made while it is sent: no length known beforehand.
    EXPECT_EQ(r->get_header_value("Transfer-Encoding"), "chunked");
    EXPECT_FALSE(r->has_header("Content-Length"));
    // Reads the same file whole and formats it in one go. The streamed table must be equal to
    // that, so the two ways of making it cannot drift apart.
    CFile file;
    ASSERT_TRUE(file.OpenHost(root / "m.tvk", CFile::modeRead));
    CArchive ar(file, CArchive::load);
    MeasurementFile m = ReadMeasurementFile(ar);
    ASSERT_EQ(m.tests.at(0).intervals.size(), 3000u);
    EXPECT_EQ(r->body, formats::MeasurementCsv(m));
}

TEST_F(WebServerDownload, EveryRowCarriesTheJobAndAreaOfItsTest)
{
    {
        // The block ends the archive and the file before the server is asked to read them.
        CFile file;
        ASSERT_TRUE(file.OpenHost(root / "jobs.tvk", CFile::modeCreate | CFile::modeReadWrite));
        CArchive ar(file, CArchive::store);
        IntervalRecord r{};
        items::WriteInterval(ar, r);  // before any test
        items::WriteStartOfTest(ar, "Bridge Rd", "North, kerb", 1);
        items::WriteInterval(ar, r);
        items::WriteMarker(ar, 3);  // joins the row before it
        items::WriteMarker(ar, 0);
        items::WriteInterval(ar, r);
        items::WriteStartOfTest(ar, "Say \"hi\"", "two\nlines", 2);
        items::WriteInterval(ar, r);
        items::WriteEnd(ar);
        ASSERT_TRUE(ar.Close());
    }
    Serve();
    auto r = Client()->Get("/api/files/download?path=%5Cjobs.tvk&format=csv");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    const std::string& csv = r->body;
    // Each entry is the start of a row: test number, job, area, interval number and seconds. The
    // interval before any test gets number 0 and empty names, and numbering starts again at 1 in
    // each test. Names with a comma, a quote or a line break are quoted, with inner quotes
    // doubled.
    const std::string rows[] = {"0,,,1,0.1,", "1,Bridge Rd,\"North, kerb\",1,0.1,",
                                "1,Bridge Rd,\"North, kerb\",2,0.2,", "2,\"Say \"\"hi\"\"\",\"two\nlines\",1,0.1,"};
    std::size_t at = csv.find('\n') + 1;
    for (const std::string& row : rows) {
        EXPECT_EQ(csv.compare(at, row.size(), row), 0) << csv.substr(at, 60);
        // The search for the row's end starts behind the compared text, so the line break inside
        // the quoted area "two\nlines" is not taken for it.
        at = csv.find('\n', at + row.size()) + 1;
    }
    // After the last row the position must be the end of the text: there are no rows beyond the
    // four.
    EXPECT_EQ(at, csv.size());
    CFile file;
    ASSERT_TRUE(file.OpenHost(root / "jobs.tvk", CFile::modeRead));
    CArchive ar(file, CArchive::load);
    EXPECT_EQ(csv, formats::MeasurementCsv(ReadMeasurementFile(ar)));
    // Both markers stand at the end of the first Bridge Rd row, parted by a space. The second find
    // gives the line break before the next row, and ",3 0" is four characters long, so the first
    // find must lie exactly four before it.
    EXPECT_EQ(csv.find(",3 0\n"), csv.find("\n1,Bridge Rd,\"North, kerb\",2,") - 4) << csv;
}

// The table starts at once, so damage is told by the status only while
// the first rows are made; further on the table ends as failed, never as
// a whole one.
TEST_F(WebServerDownload, DamageAnywhereGivesNoTableThatLooksWhole)
{
    // With 20 intervals the damage is met while the first rows are made, so the server can still
    // answer 422 with a reason.
    ASSERT_TRUE(WriteSampleMeasurement(root / "small.tvk", 20));
    // The last byte of the file is the tag of the end item. The third case puts 0x42 in its place,
    // so the reader meets an unknown tag where the end should be.
    const std::string small = Slurp(root / "small.tvk");
    struct Case {
        const char* what;
        std::string file;
        const char* message;  // nullptr: past the first rows
    } cases[] = {
        {"cut in an interval", small.substr(0, small.size() / 2), "truncated interval item"},
        {"a stray byte after the end", small + "x", "data after the end item"},
        {"an unknown item", small.substr(0, small.size() - 1) + "\x42", "unknown item tag 0x42"},
        {"a long file cut in an interval", bytes.substr(0, bytes.size() / 2), nullptr},
        {"a long file with a stray byte after the end", bytes + "x", nullptr},
    };
    Serve();
    for (const Case& c : cases) {
        // Each case replaces m.tvk under the running server, so the same address gives the new
        // damaged file.
        std::ofstream(root / "m.tvk", std::ios::binary | std::ios::trunc) << c.file;
        auto r = Client()->Get(kCsv);
        if (c.message) {
            // The status and the message tell the reader what is wrong, as nothing of the table
            // has been sent yet.
            ASSERT_TRUE(r) << c.what;
            EXPECT_EQ(r->status, 422) << c.what;
            EXPECT_NE(r->body.find(c.message), std::string::npos) << c.what << ": " << r->body;
        } else {
            // The chunked reply never gets its last chunk.
            EXPECT_FALSE(r) << c.what << ": " << (r ? r->body.size() : 0) << " bytes as if whole";
        }
    }
}

// The table begins before the file has been read to its end: a long file
// damaged only at its end starts as a table, and downloads held open by
// their readers leave the page's state answered.
TEST_F(WebServerDownload, TheCsvBeginsAtOnceAndDownloadsLeaveThePageAnswered)
{
    std::ofstream(root / "m.tvk", std::ios::binary | std::ios::trunc) << bytes + "x";
    Serve();
    // The connections stay open until the vector is destroyed at the end of the test, so the state
    // is asked while all eight downloads are still held.
    std::vector<std::unique_ptr<RawConnection>> downloads;
    for (int i = 0; i < 8; ++i) {
        downloads.push_back(std::make_unique<RawConnection>(server->Port()));
        downloads.back()->Send(std::string("GET ") + kCsv + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }
    for (auto& d : downloads) {
        std::string head;
        char buf[512];
        // The head may come in several pieces, so they are gathered until the blank line. Nothing
        // more is read after that, which leaves the rest of the table waiting on its reader.
        while (head.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(d->Fd(), buf, sizeof buf, 0);
            ASSERT_GT(n, 0);
            head.append(buf, std::size_t(n));
        }
        // Status 200 shows that the table began although the file has a stray byte at its end: a
        // server that read it through first would have found that.
        EXPECT_EQ(StatusOf(head), "200") << head;
    }
    // A server whose threads were all tied up by the held downloads would leave these requests
    // without an answer.
    for (int i = 0; i < 3; ++i) {
        auto r = Client()->Get("/api/state");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
    }
}

TEST_F(WebServerDownload, ManyOtherFilesHideNoMeasurement)
{
    // More files than the walk used to look at, none of them measurements,
    // with forty measurements among them.
    fs::create_directories(root / "A lot");
    for (int i = 0; i < 25000; ++i)
        std::ofstream(root / "A lot" / ("n" + std::to_string(i) + ".txt"));
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(WriteSampleMeasurement(root / "A lot" / ("keep-" + std::to_string(i) + ".tvk"), 1));
    Serve();
    auto r = Client()->Get("/api/files");
    ASSERT_TRUE(r);
    // Counts how often the name stem stands in the raw reply. Forty means that each measurement is
    // there and its name is given once.
    std::size_t listed = 0;
    for (std::size_t at = r->body.find("keep-"); at != std::string::npos; at = r->body.find("keep-", at + 1))
        ++listed;
    EXPECT_EQ(listed, 40u);
    // JSON doubles the backslash of the device path, so the raw reply holds two. This file lies in
    // the root, outside the crowded directory.
    EXPECT_NE(r->body.find(R"("\\m.tvk")"), std::string::npos);
    EXPECT_EQ(r->body.find(".txt"), std::string::npos);
}

}  // namespace
