// A measurement's events and their clips, and the triggers the page sets.
#include "formats/JsonValue.h"
#include "formats/MeasurementSidecarData.h"
#include "host/web/TriggerPort.h"
#include "storage/TriggerSettingsFile.h"
#include "tests/web/WebServerFixture.h"

#include <fstream>
#include <iterator>

namespace {

const std::string kProgramDirectory = "\\Program Files\\TVK-7\\";
const std::string kSite = "\\My Documents\\site.tvk";
// The same, as a query parameter.
const std::string kSiteParam = "%5CMy%20Documents%5Csite.tvk";

// Reads the whole file unchanged, since binary mode translates no line ends. A file that cannot be
// opened gives an empty string, not an error.
std::string Slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Puts one measurement with four events under the root and starts a server whose events port is a
// real TriggerPort. The port's two callbacks end in this class: what it applies is collected in
// `applied`, and what it reports as a problem is read from `problem`.
class WebServerEvents : public WebServerFixture {
protected:
    // The order matters: an ofstream makes no directories, so these come before the files, and the
    // sidecar and the port are ready before the server starts to answer.
    void SetUp() override
    {
        WebServerFixture::SetUp();
        std::filesystem::create_directories(root / "Program Files" / "TVK-7");
        std::filesystem::create_directories(root / "My Documents");
        std::ofstream(root / "My Documents" / "site.tvk") << "measurement";
        // Steps of 7 taken modulo 256 run through all 256 byte values before they repeat: 0, 7, 14
        // and so on, with index 37 giving 259, which is stored as 3. A range read from a slightly
        // wrong offset therefore differs from the expected one, and zero bytes and line ends are
        // covered too.
        for (int i = 0; i < 1000; ++i)
            clipBytes += static_cast<char>(i * 7);
        std::ofstream(root / "My Documents" / "site-event001.wav", std::ios::binary) << clipBytes;
        // The clip test searches its replies for this text, so a leak of the file would show
        // whatever the status was.
        std::ofstream(dir.path() / "outside.wav") << "not the meter's";
        formats::MeasurementSidecarData d;
        d.events.push_back(Event(1, "site-event001.wav"));
        d.events.push_back(Event(2, "../../outside.wav"));  // a sidecar edited by hand
        d.events.push_back(Event(3, ""));
        // The measurement itself: a file that exists in the right directory but is no clip. Events
        // 1 to 4 thus stand for a good clip, a name that leads away, no clip at all and the wrong
        // kind of file.
        d.events.push_back(Event(4, "site.tvk"));
        std::string error;
        ASSERT_TRUE(formats::WriteSidecar(kSite, d, error)) << error;

        // Starts from default triggers. The first callback records each set of triggers the port
        // hands on, the second supplies the current problem text; both take the mutex because they
        // run on the server's threads while the test reads the same members.
        port = std::make_unique<web::TriggerPort>(
            kProgramDirectory, EventTriggers{},
            [this](const EventTriggers& t) {
                std::lock_guard lock(mutex);
                applied.push_back(t);
            },
            [this] {
                std::lock_guard lock(mutex);
                return problem;
            });
        web::WebPorts ports{&frames, &input, &jacket, &meter, &deviceRoot};
        ports.events = port.get();
        server = std::make_unique<web::WebServer>(ports, Quick());
        // Port 0 lets the system pick a free port, so tests running side by side do not collide.
        ASSERT_TRUE(server->Start("127.0.0.1", 0, "", error)) << error;
    }
    // Times follow from the number: event 1 starts at 10 s and lasts 2.5 s, its clip starts at 5 s
    // and runs for 12.5 s, which is 5 s before the event, the event, and 5 s after it. Event 4
    // starts at 40 s, with its clip from 35 s.
    static formats::MeasurementEvent Event(int number, const std::string& clip)
    {
        formats::MeasurementEvent e;
        e.test = 1;
        e.number = number;
        e.trigger = "level";
        e.detail = "LAF above 85.0 dB for 1.0 s";
        e.start_s = 10.0 * number;
        e.duration_s = 2.5;
        e.maximum = 91.25;
        e.LAeq = 88.5;
        e.clip = clip;
        e.clipStart_s = e.start_s - 5;
        e.clipSeconds = 12.5;
        return e;
    }
    // A body that does not parse fails the test with the parser's message and the body, then
    // yields a default value, so the caller still gets an object to work with.
    formats::JsonValue Json(const std::string& body)
    {
        std::string error;
        std::optional<formats::JsonValue> v = formats::JsonValue::ParseObject(body, error);
        EXPECT_TRUE(v) << error << ": " << body;
        return v.value_or(formats::JsonValue{});
    }

    // Hands out a copy made under the lock, so that a test can look through it while the server's
    // threads go on.
    std::vector<EventTriggers> Applied()
    {
        std::lock_guard lock(mutex);
        return applied;
    }
    // Sets what the port's second callback returns from now on.
    void Tell(const std::string& text)
    {
        std::lock_guard lock(mutex);
        problem = text;
    }

    std::string clipBytes;
    std::mutex mutex;  // the server's threads call the port
    std::string problem;
    // One entry for each call of the port's first callback, oldest first, so its size also shows
    // that a refused request applied nothing.
    std::vector<EventTriggers> applied;
    std::unique_ptr<web::TriggerPort> port;
};

TEST_F(WebServerEvents, TheEventsOfAMeasurementOrOfTheDataFile)
{
    auto r = Client()->Get("/api/events?path=" + kSiteParam);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    formats::JsonValue doc = Json(r->body);
    const formats::JsonValue* events = doc.Find("events");
    ASSERT_TRUE(events);
    // The list holds all four events, also those whose clips are not served; the clip is checked
    // only when it is asked for.
    ASSERT_EQ(events->Items().size(), 4u);
    const formats::JsonValue& first = events->Items()[0];
    EXPECT_EQ(first.Find("number")->AsNumber(), 1);
    EXPECT_EQ(first.Find("clip")->AsString(), "site-event001.wav");
    EXPECT_EQ(first.Find("start_s")->AsNumber(), 10.0);
    EXPECT_EQ(first.Find("LAeq")->AsNumber(), 88.5);
    EXPECT_EQ(first.Find("clipSeconds")->AsNumber(), 12.5);
    EXPECT_FALSE(doc.Find("problem"));

    // No path: the meter's data file, and what the user was told of it.
    web::MeterState s;
    // The request below names no path, so the server has to take the measurement from the meter's
    // state.
    s.dataFile = kSite;
    meter.Set(s);
    // Told as the device names its files.
    Tell("the clips of test 1's events cannot be written (" + (root / "My Documents" / "site-event001.wav").string() +
         ": No space left on device)");
    r = Client()->Get("/api/events");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    doc = Json(r->body);
    EXPECT_EQ(doc.Find("events")->Items().size(), 4u);
    ASSERT_TRUE(doc.Find("problem"));
    // The host path told above comes back as a device path: the root is cut off and the slashes
    // become backslashes, while the text around it stays.
    EXPECT_EQ(doc.Find("problem")->AsString(),
              "the clips of test 1's events cannot be written (\\My "
              "Documents\\site-event001.wav: No space left on device)");

    // In turn a path that climbs out of the root, a measurement that does not exist, and a file
    // that exists but is a clip.
    for (const std::string& bad : {std::string("%5C..%5Cescape.tvk"), std::string("%5CMy%20Documents%5Cnone.tvk"),
                                   std::string("%5CMy%20Documents%5Csite-event001.wav")}) {
        r = Client()->Get("/api/events?path=" + bad);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 404) << bad;
        EXPECT_NE(r->body.find("\"error\""), std::string::npos) << r->body;
    }
}

TEST_F(WebServerEvents, AClipIsServedWholeOrInRanges)
{
    auto r = Client()->Get("/api/events/clip?path=" + kSiteParam + "&event=1");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(r->get_header_value("Content-Type"), "audio/wav");
    EXPECT_EQ(r->get_header_value("Accept-Ranges"), "bytes");
    EXPECT_EQ(r->body, clipBytes);
    // Both ends of a byte range count, so 10-19 is ten bytes, the same as substr(10, 10). The 1000
    // in Content-Range is the length of the whole clip.
    r = Client()->Get("/api/events/clip?path=" + kSiteParam + "&event=1", {{"Range", "bytes=10-19"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 206);
    EXPECT_EQ(r->body, clipBytes.substr(10, 10));
    EXPECT_EQ(r->get_header_value("Content-Range"), "bytes 10-19/1000");
    // The clip ends at byte 999, so a range from 5000 has nothing to give and is refused, not
    // answered with an empty part.
    r = Client()->Get("/api/events/clip?path=" + kSiteParam + "&event=1", {{"Range", "bytes=5000-"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 416);
}

// Only a clip beside its measurement is served: a name that leads away,
// an event without a clip, one that is not there, a number that is none.
TEST_F(WebServerEvents, NothingButAClipBesideItsMeasurementIsServed)
{
    struct Case {
        std::string event;
        int status;
    };
    // The status tells two kinds of failure apart. 2, 3, 4 and 9 are well-formed numbers that lead
    // to no clip, hence 404; 0, -1, 1x and the empty text are not event numbers, hence 400.
    for (const Case& c : {Case{"2", 404}, Case{"3", 404}, Case{"4", 404}, Case{"9", 404}, Case{"0", 400},
                          Case{"-1", 400}, Case{"1x", 400}, Case{"", 400}}) {
        auto r = Client()->Get("/api/events/clip?path=" + kSiteParam + "&event=" + c.event);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << c.event << ": " << r->body;
        EXPECT_NE(r->body.find("\"error\""), std::string::npos) << r->body;
        EXPECT_EQ(r->body.find("not the meter's"), std::string::npos);
    }
    // Event 1 has a good clip, so here the refusal comes from the measurement's path alone.
    auto r = Client()->Get("/api/events/clip?path=%5C..%5Csite.tvk&event=1");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
}

TEST_F(WebServerEvents, TriggersAreReadSavedAndTakenAtOnce)
{
    auto r = Client()->Get("/api/triggers");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    // The whole text is compared, so the order of the members and the way numbers are written are
    // fixed here as well as the defaults.
    EXPECT_EQ(r->body,
              R"({"level":{"on":false,"weighting":"A","time":"F","level":85,"seconds":1},)"
              R"("peak":{"on":false,"level":135},"marker":{"on":true},"pre_s":5,"post_s":5})");
    // A partial update: members left out, such as `seconds`, keep their values.
    r = PostJson("/api/triggers", R"({"level":{"on":true,"weighting":"C","time":"S","level":90.5},"pre_s":2})");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    const std::vector<EventTriggers> applied = Applied();
    // Reading the triggers applies nothing; the one entry comes from the post.
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_TRUE(applied[0].levelOn);
    EXPECT_EQ(applied[0].weighting, EventTriggers::C);
    EXPECT_EQ(applied[0].time, EventTriggers::S);
    EXPECT_EQ(applied[0].level, 90.5);
    EXPECT_EQ(applied[0].seconds, 1.0) << "left out, kept";
    EXPECT_EQ(applied[0].pre_s, 2.0);
    EventTriggers kept;
    std::string error;
    // Loaded straight from the program directory, past the server, to show that the same set was
    // applied and written to disk.
    ASSERT_TRUE(triggerfile::Load(kProgramDirectory, kept, error)) << error;
    EXPECT_EQ(kept, applied[0]);
    r = Client()->Get("/api/triggers");
    ASSERT_TRUE(r);
    EXPECT_NE(r->body.find(R"("weighting":"C","time":"S","level":90.5)"), std::string::npos) << r->body;
}

TEST_F(WebServerEvents, BadTriggersAreRefusedAndChangeNothing)
{
    // One good post first, so that a settings file exists to compare with and exactly one set has
    // been applied.
    ASSERT_TRUE(PostJson("/api/triggers", R"({"peak":{"on":true}})"));
    const std::string before = Slurp(root / "Program Files" / "TVK-7" / triggerfile::kFileName);
    // Values out of range, unknown letters, wrong types, unknown members at both depths, and
    // bodies that are no JSON object.
    for (const char* body : {R"({"level":{"level":300}})", R"({"level":{"weighting":"B"}})",
                             R"({"level":{"time":"Q"}})", R"({"level":{"on":"yes"}})", R"({"peak":{"level":-5}})",
                             R"({"pre_s":"5"})", R"({"post_s":61})", R"({"pre_s":-1})", R"({"siren":true})",
                             R"({"level":{"colour":1}})", R"({"marker":true})", "not json", "[]"}) {
        auto r = PostJson("/api/triggers", body);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400) << body;
        EXPECT_EQ(r->body.rfind("{\"error\":", 0), 0u) << body << ": " << r->body;
    }
    // The one entry is from the good post at the start; the thirteen refused bodies added none.
    EXPECT_EQ(Applied().size(), 1u);
    EXPECT_EQ(Slurp(root / "Program Files" / "TVK-7" / triggerfile::kFileName), before);
}

}  // namespace
