#include "tests/web/Tvk7Process.h"

#include "formats/JsonValue.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

namespace {

using formats::JsonValue;

std::string Encoded(const std::string& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c)) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

JsonValue Get(httplib::Client& c, const std::string& url)
{
    auto r = c.Get(url.c_str());
    if (!r || r->status != 200) {
        ADD_FAILURE() << url << ": " << (r ? std::to_string(r->status) + " " + r->body : "no answer");
        return {};
    }
    std::string error;
    std::optional<JsonValue> doc = JsonValue::Parse(r->body, error);
    EXPECT_TRUE(doc) << error;
    return doc.value_or(JsonValue{});
}

double Num(const JsonValue& v, const char* name)
{
    const JsonValue* m = v.Find(name);
    return m && m->type() == JsonValue::Type::Number ? m->AsNumber() : NAN;
}

// The meter itself: a scripted test with a marker, then stopped. Its
// history from its own index is what its data file holds, interval for
// interval, and the marker is where it was set.
TEST(Tvk7History, TheRunningTestIsWhatTheDataFileHolds)
{
    TempDir dir;
    const std::string script = (dir.path() / "run.txt").string();
    // Start, 30 intervals, the marker pictured 3, 40 more, Stop: the jacket
    // held, so that every run takes as many.
    std::ofstream(script) << "jacket hold\njacket source calibrator:94\njacket attach\njacket release 20\n"
                             "jacket release 5\ntap 431 529\njacket release 30\ntap 141 331\njacket release 40\n"
                             "tap 431 529\nwait 300\n";
    Tvk7Process meter({"--pace", "fast", "--jacket", "none", "--script", script});
    ASSERT_TRUE(meter.Serving()) << meter.Stderr();
    httplib::Client c("127.0.0.1", meter.Port());
    c.set_read_timeout(60, 0);
    // The script has stopped the test once the meter has run and stands.
    // The view takes the last intervals on its next ticks, which may come
    // after the stop under load: wait for all seventy (or time out and say
    // how many there were).
    double seconds = 0;
    for (int i = 0; i < 600; ++i) {
        JsonValue state = Get(c, "/api/state");
        const JsonValue* running = state.Find("running");
        const JsonValue* history = state.Find("history");
        // The first readings of the meter may not be there yet.
        seconds = running && history ? Num(*history, "seconds") : 0;
        if (running && !running->AsBool() && seconds >= 7.0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(seconds, 7.0);

    std::string working;
    const JsonValue files = Get(c, "/api/files");
    for (const JsonValue& f : files.Items()) {
        if (f.Find("working") && f.Find("working")->AsBool())
            working = f.Find("path")->AsString();
    }
    ASSERT_FALSE(working.empty());
    // The data file may hold back its last few intervals until its buffer fills.
    JsonValue file = Get(c, "/api/history?columns=1&path=" + Encoded(working));
    const double fileSeconds = Num(file, "seconds");
    ASSERT_GT(fileSeconds, 0.5);
    ASSERT_LE(fileSeconds, seconds);
    const std::string range =
        "&from=0&to=" + std::to_string(fileSeconds) + "&columns=" + std::to_string(int(std::lround(fileSeconds * 10)));
    JsonValue live = Get(c, "/api/history?" + range.substr(1));
    JsonValue saved = Get(c, "/api/history?path=" + Encoded(working) + range);
    EXPECT_EQ(Num(live, "test"), 1);
    EXPECT_EQ(Num(saved, "test"), 1);
    const auto& a = live.Find("columns")->Items();
    const auto& b = saved.Find("columns")->Items();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Num(a[k], "n"), 1);
        EXPECT_EQ(Num(a[k], "n"), Num(b[k], "n"));
        EXPECT_EQ(Num(a[k], "LAFmax"), Num(b[k], "LAFmax"));
        EXPECT_EQ(Num(a[k], "LAeq"), Num(b[k], "LAeq"));
    }
    EXPECT_NEAR(Num(a.back(), "LAFmax"), 94.0, 0.2);

    JsonValue whole = Get(c, "/api/history?columns=10");
    const auto& markers = whole.Find("markers")->Items();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(Num(markers[0], "number"), 3);
    EXPECT_EQ(Num(markers[0], "t"), 3.0);

    JsonValue figures = Get(c, "/api/figures");
    EXPECT_EQ(Num(*figures.Find("all"), "intervals"), std::lround(fileSeconds * 10));
    EXPECT_NEAR(Num(*figures.Find("all"), "LAeq"), 94.0, 0.2);
    EXPECT_EQ(meter.Stop(), 0) << meter.Stderr();
}

}  // namespace
