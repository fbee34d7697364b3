// Twenty meters, a real broker, the collector and a real PostgreSQL: every
// interval of every meter reaches the database exactly once and in order,
// through an outage of the broker and a meter killed and started again.
#include "tests/fleet/FleetServices.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mosquitto.h>

#include <csignal>
#include <fstream>
#include <thread>

namespace fleet {
namespace {

using namespace std::chrono_literals;

constexpr int kMeters = 20;
const char* const kScenes[] = {"scene:quiet",   "scene:office",   "scene:street",  "scene:factory",  "tone:1000:80",
                               "noise:pink:60", "noise:white:70", "calibrator:94", "calibrator:114", "tone:250:65"};

// A held jacket handed out `steps` times five chunks (or perStep), each
// taken by the view before the next: 5 * steps intervals of one test, the same on
// every machine. A restarted meter first closes the box that tells of the
// measurement its data file kept. It ends, or with `stay` runs on until
// told to end.
struct MeterRun {
    int steps;
    bool restarted = false;
    bool stay = false;
    int perStep = 5;
};

std::filesystem::path MeterScript(const std::filesystem::path& folder, const std::string& source, const MeterRun& run)
{
    auto path = folder / "meter.script";
    std::ofstream s(path);
    s << "jacket hold\njacket source " << source << "\njacket attach\njacket release 20\n";
    if (run.restarted)
        s << "click 1\n";
    s << "tap 431 529\n";
    for (int i = 0; i < run.steps; ++i)
        s << "jacket release " << run.perStep << "\n";
    s << (run.stay ? "wait 900000\n" : "quit\n");
    return path;
}

// Publishes one message as a meter would not.
void PublishOnce(int port, const std::string& topic, const std::string& payload)
{
    mosquitto_lib_init();
    mosquitto* m = mosquitto_new(nullptr, true, nullptr);
    mosquitto_username_pw_set(m, "meter", "secret");
    ASSERT_EQ(mosquitto_connect(m, "127.0.0.1", port, 10), MOSQ_ERR_SUCCESS);
    bool done = false;
    mosquitto_user_data_set(m, &done);
    mosquitto_publish_callback_set(m, [](mosquitto*, void* d, int) { *static_cast<bool*>(d) = true; });
    ASSERT_EQ(mosquitto_publish(m, nullptr, topic.c_str(), int(payload.size()), payload.data(), 1, false),
              MOSQ_ERR_SUCCESS);
    for (int i = 0; i < 500 && !done; ++i)
        mosquitto_loop(m, 10, 1);
    EXPECT_TRUE(done);
    mosquitto_disconnect(m);
    mosquitto_destroy(m);
}

class Fleet : public ::testing::Test {
protected:
    Process Meter(int i, const MeterRun& run, const std::string& url, const std::vector<std::string>& more = {})
    {
        auto folder = dir.path() / ("meter" + std::to_string(i));
        std::filesystem::create_directories(folder);
        auto script = MeterScript(folder, kScenes[i % std::size(kScenes)], run);
        std::ofstream(folder / "password") << "secret\n";
        return Process({TVK7, "--ui", "headless", "--pace", "fast", "--jacket", "none", "--root",
                        (folder / "root").string(), "--script", script.string(), "--mqtt", url, "--mqtt-password-file",
                        (folder / "password").string(), "--meter-id", "m" + std::to_string(i)},
                       folder / "out", folder / "err", {}, more);
    }
    std::string Err(int i) { return Slurp(dir.path() / ("meter" + std::to_string(i)) / "err"); }
    // Waits until the query gives want, up to `wait`.
    std::string Await(Database& db, const std::string& sql, const std::string& want, std::chrono::seconds wait)
    {
        auto until = std::chrono::steady_clock::now() + wait;
        std::string got;
        while ((got = db.Scalar(sql)) != want && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(500ms);
        return got;
    }

    TempDir dir;
};

TEST_F(Fleet, EveryIntervalOfTwentyMetersIsStoredOnceInOrderThroughAnOutageAndARestart)
{
    Broker broker(dir.path() / "broker");
    Database db(dir.path() / "db");
    Process collector({TVK7_COLLECT, "--mqtt", broker.Url("site"), "--db", db.Conninfo()}, dir.path() / "collector.out",
                      dir.path() / "collector.err", {"TVK7_MQTT_PASSWORD=secret"});
    ASSERT_EQ(Await(db, "SELECT count(*) FROM information_schema.tables WHERE table_name = 'tvk7_schema'", "1", 60s),
              "1")
        << Slurp(dir.path() / "collector.err");

    constexpr int kPerStep = 5, kSteps = 150, kRestartSteps = 20;
    std::vector<Process> meters;
    for (int i = 0; i < kMeters; ++i)
        meters.push_back(Meter(i, {kSteps, false, true}, broker.Url("site")));
    std::this_thread::sleep_for(6s);
    // Two messages that are no meter's, refused with a line each.
    PublishOnce(broker.Port(), "site/m99/interval", "{not json");
    PublishOnce(broker.Port(), "site/m98/interval", R"({"meter":"m98","seq":1})");
    for (int i = 0; i < 100 && CountLines(Slurp(dir.path() / "collector.err"), "refused a message") < 2; ++i)
        std::this_thread::sleep_for(100ms);

    broker.Stop();
    std::this_thread::sleep_for(10s);
    // Killed while its messages wait on disk, and started again.
    meters[0].Stop(SIGKILL, 10s);
    meters[0] = Meter(0, {kRestartSteps, true, true}, broker.Url("site"));
    std::this_thread::sleep_for(20s);
    broker.Start();

    const std::string total = std::to_string((kMeters - 1) * kPerStep * kSteps + kPerStep * kRestartSteps);
    // The killed meter's first test: as many as it took before the kill.
    const std::string others = "SELECT count(*) FROM intervals WHERE NOT (meter = 'm0' AND test = 1)";
    EXPECT_EQ(Await(db, others, total, 300s), total) << Slurp(dir.path() / "collector.err");
    // Still measuring and publishing all along: each ends when told, its
    // last state sent.
    for (int i = 0; i < kMeters; ++i)
        EXPECT_EQ(meters[i].Stop(SIGTERM, 60s), 0) << "meter " << i << ": " << Err(i);

    for (int i = 1; i < kMeters; ++i) {
        std::string m = "'m" + std::to_string(i) + "'";
        SCOPED_TRACE(m);
        EXPECT_EQ(db.Scalar("SELECT count(*) || ' ' || min(interval) || ' ' || max(interval) || ' ' || max(test) "
                            "FROM intervals WHERE meter = " +
                            m),
                  std::to_string(kPerStep * kSteps) + " 1 " + std::to_string(kPerStep * kSteps) + " 1");
    }
    // m0: its first test whole up to where it was killed, its second whole.
    EXPECT_EQ(db.Scalar("SELECT count(*) = max(interval) AND count(*) > 0 FROM intervals WHERE meter = 'm0' AND "
                        "test = 1"),
              "t");
    EXPECT_EQ(db.Scalar("SELECT count(*) || ' ' || max(interval) FROM intervals WHERE meter = 'm0' AND test = 2"),
              std::to_string(kPerStep * kRestartSteps) + " " + std::to_string(kPerStep * kRestartSteps));
    // In order: the sequence rises with the interval over each meter's
    // tests, the time within each test (a fast meter runs ahead of the
    // clock, so a restarted one starts behind its test before).
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM (SELECT seq <= lag(seq) OVER (PARTITION BY meter ORDER BY test, "
                        "interval) AS back, time <= lag(time) OVER (PARTITION BY meter, test ORDER BY interval) "
                        "AS late FROM intervals) x WHERE back OR late"),
              "0");
    EXPECT_EQ(db.Scalar("SELECT count(DISTINCT meter) FROM events WHERE kind = 'test'"), std::to_string(kMeters));
    EXPECT_EQ(Await(db, "SELECT count(*) FROM meters WHERE status = 'offline'", std::to_string(kMeters), 60s),
              std::to_string(kMeters));
    collector.Stop(SIGTERM, 30s);
    std::string err = Slurp(dir.path() / "collector.err");
    EXPECT_EQ(CountLines(err, "refused a message"), 2) << err;
    EXPECT_EQ(CountLines(err, "refused a message on site/m99/interval: is no JSON object"), 1) << err;
    EXPECT_EQ(CountLines(err, "refused a message on site/m98/interval: has no \"test\""), 1) << err;
    for (int i = 1; i < kMeters; ++i)
        EXPECT_EQ(CountLines(Err(i), "lost the broker"), 1) << Err(i);
}

// A wrong password and a host that does not answer: each told once, and
// the meter measures on, its messages kept on disk.
TEST_F(Fleet, AWrongPasswordOrAnUnreachableBrokerIsToldOnceWhileTheMeterMeasures)
{
    Broker broker(dir.path() / "broker");
    const struct {
        const char* name;
        std::string url;
        const char* told;
    } cases[] = {
        {"wrong password", broker.Url("site", "intruder"), "refused the connection"},
        {"unreachable", "mqtt://127.0.0.1:" + std::to_string(FreePort()) + "/site", "cannot reach the broker"},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Process meter = Meter(i, {16}, c.url);
        EXPECT_EQ(meter.Wait(120s), 0);
        std::string err = Err(i);
        EXPECT_EQ(CountLines(err, c.told), 1) << err;
        EXPECT_THAT(err, ::testing::Not(::testing::HasSubstr("secret")));
        // The 80 intervals, with the events and states, wait on disk.
        auto at = err.find(" messages wait in ");
        ASSERT_NE(at, std::string::npos) << err;
        auto from = err.rfind("mqtt: ", at);
        ASSERT_NE(from, std::string::npos) << err;
        EXPECT_GE(std::stoi(err.substr(from + 6, at - from - 6)), 80) << err;
        ++i;
    }
}

// With no broker, a small queue fills: its oldest messages go, said once,
// counted at exit, and what is left stays within its bound.
TEST_F(Fleet, AFullQueueDropsItsOldestMessagesSaysSoOnceAndStaysWithinItsBound)
{
    Process meter = Meter(0, {30, false, false, 50}, "mqtt://127.0.0.1:" + std::to_string(FreePort()) + "/site",
                          {"--mqtt-queue", "1"});
    EXPECT_EQ(meter.Wait(120s), 0);
    std::string err = Err(0);
    EXPECT_EQ(CountLines(err, "the queue on disk is full (1 MB)"), 1) << err;
    EXPECT_EQ(CountLines(err, "messages were dropped from the full queue"), 1) << err;
    std::uint64_t bytes = 0;
    auto queue = dir.path() / "meter0" / "root" / "Program Files" / "TVK-7" / "mqtt-queue";
    for (const auto& e : std::filesystem::directory_iterator(queue))
        bytes += std::filesystem::file_size(e.path());
    EXPECT_LE(bytes, (1u << 20) + 64);
    EXPECT_GT(bytes, (1u << 20) / 2);
}

}  // namespace
}  // namespace fleet
