// GET /api/report: a measurement's report as a download, its file confined
// to the device root as the downloads are, with the meter's own settings.
#include "tests/support/HtmlDocument.h"
#include "tests/web/SampleFiles.h"
#include "tests/web/WebServerFixture.h"

#include "formats/MeasurementSidecarData.h"
#include "storage/SettingsFile.h"

#include <fstream>

namespace {

namespace fs = std::filesystem;

const char* const kReason = "<script>alert(1)</script> & \"wind\"";

class WebServerReport : public WebServerFixture {
protected:
    void SetUp() override
    {
        WebServerFixture::SetUp();
        ASSERT_TRUE(WriteSampleMeasurement(root / "My Documents" / "site 1.tvk", 100));
        formats::MeasurementSidecarData d;
        d.excluded.push_back({1, ExcludedSpan{2.0, 4.0, kReason}});
        std::ofstream(root / "My Documents" / "site 1.json") << formats::SidecarJson(d);
    }
    void WriteSettings(double constant)
    {
        const fs::path folder = root / "Program Files" / "TVK-7";
        fs::create_directories(folder);
        PersistedSettings s;
        s.m_calibration[0] = constant;
        CFile file;
        ASSERT_TRUE(file.OpenHost(folder / settingsfile::kFileName, CFile::modeCreate | CFile::modeWrite));
        CArchive ar(file, CArchive::store);
        settingsfile::Write(ar, s);
        ASSERT_TRUE(ar.Close());
    }
};

std::map<std::string, std::string> Figures(const HtmlDocument& doc, const std::string& section)
{
    std::map<std::string, std::string> rows;
    for (const auto& row : doc.Rows("//section[@id='" + section + "']/table[1]"))
        if (row.size() >= 2)
            rows[row[0]] = row[1];
    return rows;
}

TEST_F(WebServerReport, ASavedMeasurementsReportAsADownload)
{
    WriteSettings(41.5);
    Serve();
    auto r = Client()->Get("/api/report?path=%5CMy%20Documents%5Csite%201.tvk");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=utf-8");
    const std::string disposition = r->get_header_value("Content-Disposition");
    EXPECT_NE(disposition.find("attachment"), std::string::npos) << disposition;
    EXPECT_NE(disposition.find("site 1.html"), std::string::npos) << disposition;
    EXPECT_NE(r->get_header_value("Content-Security-Policy").find("default-src 'none'"), std::string::npos);

    const HtmlDocument doc(r->body);
    ASSERT_TRUE(doc.Parsed());
    for (const char* id : {"overview", "checks", "settings", "test-1", "test-1-figures", "test-1-history",
                           "test-1-periods", "test-1-dosimeters", "test-1-events", "test-1-excluded"})
        EXPECT_EQ(doc.Nodes(std::string("//section[@id='") + id + "']").size(), 1u) << id;
    EXPECT_EQ(Figures(doc, "settings").at("Calibration constant of the selected input"), "41.50 dB");
    // The sidecar beside it: its span left 20 of the 100 intervals out.
    EXPECT_EQ(doc.Rows("//section[@id='test-1-figures']/table").at(2).at(2), "80");
    EXPECT_EQ(doc.Rows("//section[@id='test-1-excluded']/table").at(1).at(4), kReason);
    EXPECT_EQ(r->body.find("<script>"), std::string::npos);
    EXPECT_TRUE(doc.Nodes("//script").empty());
}

TEST_F(WebServerReport, WithoutTheMetersSettingsTheyAreNotKnown)
{
    Serve();
    auto r = Client()->Get("/api/report?path=%5CMy%20Documents%5Csite%201.tvk&period=1m");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    const HtmlDocument doc(r->body);
    const auto notes = doc.Texts("//section[@id='settings']/p");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].rfind("Not known: ", 0), 0u) << notes[0];
    EXPECT_EQ(doc.Texts("//section[@id='test-1-periods']/h3").at(0), "Periods of 1 min");
}

TEST_F(WebServerReport, OnlyMeasurementFilesBelowTheRoot)
{
    std::ofstream(dir.path() / "outside.tvk") << "x";
    std::ofstream(root / "notes.txt") << "x";
    std::string damaged = (root / "cut.tvk").string();
    ASSERT_TRUE(WriteSampleMeasurement(damaged, 5));
    fs::resize_file(damaged, fs::file_size(damaged) - 200);
    Serve();
    struct Case {
        std::string query;
        int status;
    } cases[] = {
        {"path=%5C..%5Coutside.tvk", 404}, {"path=%5Cnotes.txt", 404},
        {"path=%5Cmissing.tvk", 404},      {"path=", 404},  // the meter has no data file
        {"path=%5Ccut.tvk", 422},          {"path=%5CMy%20Documents%5Csite%201.tvk&period=0", 400},
    };
    for (const Case& c : cases) {
        auto r = Client()->Get("/api/report?" + c.query);
        ASSERT_TRUE(r) << c.query;
        EXPECT_EQ(r->status, c.status) << c.query << ": " << r->body;
        EXPECT_EQ(r->get_header_value("Content-Type"), "application/json") << c.query;
    }
}

// The meter's data file, whose last item may be half written while it
// measures: what is whole is reported.
TEST_F(WebServerReport, WithoutAPathTheMetersDataFile)
{
    const fs::path data = root / "My Documents" / "site 1.tvk";
    fs::resize_file(data, fs::file_size(data) - 100);
    web::MeterState s;
    s.dataFile = "\\My Documents\\site 1.tvk";
    meter.Set(s);
    Serve();
    for (const char* query : {"/api/report", "/api/report?path=%5CMy%20Documents%5Csite%201.tvk"}) {
        auto r = Client()->Get(query);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
        const HtmlDocument doc(r->body);
        const auto rows = doc.Rows("//section[@id='overview']/table");
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].at(6), "99") << query;
        EXPECT_NE(doc.Texts("//section[@id='overview']/p").at(0).find("no end item"), std::string::npos);
    }
}

TEST_F(WebServerReport, WantsTheAccessToken)
{
    web::WebServerOptions o = Quick();
    o.requireToken = true;
    Serve(o, "tok-0123456789abcdef");
    auto r = Client()->Get("/api/report?path=%5CMy%20Documents%5Csite%201.tvk");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 401);
    r = Client()->Get("/api/report?path=%5CMy%20Documents%5Csite%201.tvk",
                      {{"Authorization", "Bearer tok-0123456789abcdef"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

}  // namespace
