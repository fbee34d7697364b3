// The calibration routes: a check asked of the meter, the record and the
// measurement's checks read back, and the checks downloaded with a file.
#include "tests/web/SampleFiles.h"
#include "tests/web/WebServerFixture.h"

#include "formats/CalibrationRecordJson.h"
#include "formats/JsonValue.h"
#include "formats/MeasurementSidecarJson.h"

#include <fstream>
#include <mutex>

namespace {

// Stands in for the meter. It keeps each request in asked, then refuses with the text in refusal
// if there is one, and otherwise answers with an entry built from the request.
class FakeDesk : public web::CalibrationDesk {
public:
    std::optional<CalibrationEntry> Check(const web::CalibrationCheckRequest& request, std::string& error) override
    {
        std::lock_guard lock(mutex);
        // Kept before the refusal is looked at, so a refused check counts as asked too.
        asked.push_back(request);
        if (!refusal.empty()) {
            error = refusal;
            return std::nullopt;
        }
        CalibrationEntry e;
        e.kind = CalibrationEntry::Kind::check;
        e.time = 1798988645;
        e.inputName = "JX7M";
        e.calibratorDb = request.calibratorDb;
        // A quarter of a decibel has an exact binary form: 114 gives 114.25, and the difference
        // comes back as 0.25.
        e.readingDb = request.calibratorDb + 0.25;
        e.constantBefore = e.constantAfter = 42.8;
        e.backgroundDb = request.backgroundDb;
        return e;
    }
    std::mutex mutex;
    std::vector<web::CalibrationCheckRequest> asked;
    std::string refusal;
};

// A plain entry for the record: the input, the new constant and the time are the caller's, the
// rest is fixed. The kind stays at its default.
CalibrationEntry Entry(int input, double constantAfter, std::int64_t time)
{
    CalibrationEntry e;
    e.time = time;
    e.input = input;
    e.inputName = "input";
    e.calibratorDb = 94.0;
    e.readingDb = 94.1;
    e.constantBefore = 42.8;
    e.constantAfter = constantAfter;
    return e;
}

class WebServerCalibration : public WebServerFixture {
protected:
    // Starts the server with the desk among its ports, or with a null pointer there to stand for a
    // server without a meter to ask. Port 0 lets the system choose a free port.
    void ServeWithDesk(bool withDesk = true)
    {
        web::WebPorts ports{&frames, &input, &jacket, &meter, &deviceRoot};
        ports.calibration = withDesk ? &desk : nullptr;
        server = std::make_unique<web::WebServer>(ports, Quick());
        std::string error;
        ASSERT_TRUE(server->Start("127.0.0.1", 0, "", error)) << error;
    }
    // Text that does not parse to an object fails the test but still gives an empty value, so the
    // caller goes on with something to look in.
    static formats::JsonValue Json(const std::string& text)
    {
        std::string error;
        std::optional<formats::JsonValue> v = formats::JsonValue::ParseObject(text, error);
        EXPECT_TRUE(v) << error << "\n" << text;
        return v.value_or(formats::JsonValue{});
    }
    FakeDesk desk;
};

// Follows one check from the JSON body through the desk to the reply, then a check with the
// optional members left out, then a refusal.
TEST_F(WebServerCalibration, ACheckIsAskedOfTheMeterAndAnswered)
{
    ServeWithDesk();
    auto r = PostJson("/api/calibration/check", R"({"calibrator":114,"background":40.5,"role":"after"})");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    formats::JsonValue v = Json(r->body);
    EXPECT_EQ(v.Find("kind")->AsString(), "check");
    EXPECT_DOUBLE_EQ(v.Find("difference")->AsNumber(), 0.25);
    EXPECT_DOUBLE_EQ(v.Find("background")->AsNumber(), 40.5);
    ASSERT_EQ(desk.asked.size(), 1u);
    EXPECT_EQ(desk.asked[0].calibratorDb, 114.0);
    EXPECT_EQ(desk.asked[0].role, web::CalibrationCheckRequest::Role::after);

    // Neither role nor background is given. The desk must see Role::none and an empty background,
    // not a zero that could pass for a measured level.
    ASSERT_TRUE(r = PostJson("/api/calibration/check", R"({"calibrator":94})"));
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(desk.asked[1].role, web::CalibrationCheckRequest::Role::none);
    EXPECT_FALSE(desk.asked[1].backgroundDb);

    // From here the desk refuses. The route must answer 409 and hand on the desk's own words, so
    // that the page can show the reason.
    desk.refusal = "The check is not made: the calibrator's reading is unsteady.";
    ASSERT_TRUE(r = PostJson("/api/calibration/check", R"({"calibrator":94})"));
    EXPECT_EQ(r->status, 409);
    EXPECT_NE(r->body.find("unsteady"), std::string::npos) << r->body;
}

TEST_F(WebServerCalibration, BadRequestsAreRefusedBeforeTheMeterIsAsked)
{
    ServeWithDesk();
    // In turn: no body, an array, a missing calibrator, a number given as a string, an unknown
    // role, a background that is no number, and a member the route does not know.
    for (const char* body : {"", "[]", R"({})", R"({"calibrator":"94"})", R"({"calibrator":94,"role":"during"})",
                             R"({"calibrator":94,"background":"quiet"})", R"({"calibrator":94,"extra":1})"}) {
        auto r = PostJson("/api/calibration/check", body);
        ASSERT_TRUE(r) << body;
        EXPECT_EQ(r->status, 400) << body;
    }
    // The status alone would not show that the desk was left alone. The empty list does.
    EXPECT_TRUE(desk.asked.empty());
}

// With a null desk the check route answers 503, while the reading route still answers and says in
// its "checks" member that none can be made.
TEST_F(WebServerCalibration, WithoutAMeterNoCheckIsOffered)
{
    ServeWithDesk(false);
    auto r = PostJson("/api/calibration/check", R"({"calibrator":94})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 503);
    auto c = Client()->Get("/api/calibration");
    ASSERT_TRUE(c);
    EXPECT_FALSE(Json(c->body).Find("checks")->AsBool());
}

TEST_F(WebServerCalibration, TheRecordAndTheMeasurementsChecksAreReadBack)
{
    std::string error;
    ASSERT_TRUE(formats::AppendCalibrationEntry(calibrationrecord::kPath, Entry(0, 43.0, 1000), error)) << error;
    ASSERT_TRUE(formats::AppendCalibrationEntry(calibrationrecord::kPath, Entry(2, 41.5, 2000), error)) << error;
    // Appends a line that breaks off inside its time and has no line end, as a write cut short
    // would leave it. The two whole entries before it must still be read.
    std::ofstream(root / "Calibration Record.jsonl", std::ios::app) << R"({"time":"2027-01)";
    formats::MeasurementChecks checks;
    // Only the check before the measurement is set, so the reply must carry "before" and have no
    // "after".
    checks.before = Entry(0, 43.0, 3000);
    ASSERT_TRUE(formats::WriteMeasurementChecks("\\data.tvk", checks, error)) << error;
    // The state names the measurement at hand, and the checks stored with that file are the ones
    // the reply gives under "measurement".
    web::MeterState s;
    s.dataFile = "\\data.tvk";
    meter.Set(s);
    ServeWithDesk();

    auto r = Client()->Get("/api/calibration");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    formats::JsonValue v = Json(r->body);
    EXPECT_TRUE(v.Find("checks")->AsBool());
    const auto& record = v.Find("record")->Items();
    ASSERT_EQ(record.size(), 2u) << "the torn line is left out";
    // The entries come back in the order they were appended, so index 1 is the one for input 2.
    EXPECT_EQ(record[1].Find("input")->AsNumber(), 2);
    EXPECT_EQ(record[1].Find("constantAfter")->AsNumber(), 41.5);
    const formats::JsonValue* kept = v.Find("measurement")->Find("checks");
    ASSERT_TRUE(kept && kept->Find("before"));
    EXPECT_FALSE(kept->Find("after"));
}

// Two measurements differ only in that one has checks stored with it. The list must mark that one
// alone, and the download must give its checks and answer 404 for the other.
TEST_F(WebServerCalibration, TheChecksAreListedAndDownloadedWithTheirMeasurement)
{
    ASSERT_TRUE(WriteSampleMeasurement(root / "with.tvk", 30));
    ASSERT_TRUE(WriteSampleMeasurement(root / "without.tvk", 30));
    formats::MeasurementChecks checks;
    checks.before = Entry(0, 42.8, 1000);
    checks.after = Entry(0, 42.8, 2000);
    std::string error;
    ASSERT_TRUE(formats::WriteMeasurementChecks("\\with.tvk", checks, error)) << error;
    ServeWithDesk();

    auto list = Client()->Get("/api/files");
    ASSERT_TRUE(list);
    std::string listError;
    std::optional<formats::JsonValue> files = formats::JsonValue::Parse(list->body, listError);
    ASSERT_TRUE(files) << listError;
    int withChecks = 0;
    for (const formats::JsonValue& f : files->Items()) {
        const bool has = f.Find("checks") && f.Find("checks")->AsBool();
        // Compares two truths, so it fails both when the marked file lacks its flag and when
        // another file has one.
        EXPECT_EQ(has, f.Find("path")->AsString() == "\\with.tvk") << f.Find("path")->AsString();
        withChecks += has ? 1 : 0;
    }
    // The loop would also pass on an empty list. This count shows that the marked file was in it.
    EXPECT_EQ(withChecks, 1);

    // %5C is the backslash that begins a device path. The body must equal what the formatter makes
    // of the same checks, and the offered file name ends in .json in place of .tvk.
    auto r = Client()->Get("/api/files/download?path=%5Cwith.tvk&format=checks");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(r->body, formats::MeasurementChecksJson(checks));
    EXPECT_NE(r->get_header_value("Content-Disposition").find("with.json"), std::string::npos);
    ASSERT_TRUE(r = Client()->Get("/api/files/download?path=%5Cwithout.tvk&format=checks"));
    EXPECT_EQ(r->status, 404);
}

}  // namespace
