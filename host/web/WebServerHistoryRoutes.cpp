// The whole measurement: history, spectrum, periods, figures and the spans
// left out of them.
#include "analysis/Dosimeter.h"
#include "analysis/ExcludedSpans.h"
#include "analysis/IntervalFigures.h"
#include "analysis/PeriodicLeq.h"
#include "formats/JsonValue.h"
#include "formats/JsonWriter.h"
#include "formats/MeasurementSidecarData.h"
#include "formats/SurveyFigures.h"
#include "formats/SurveyFormats.h"
#include "host/web/ContentDisposition.h"
#include "host/web/HistoryRoutes.h"
#include "host/web/MeasurementHistory.h"
#include "host/web/WebRequest.h"
#include "meter/DosimeterBank.h"
#include "storage/MeasurementItems.h"
#include "storage/MeasurementSidecar.h"

#include <microhttpd.h>

#include <charconv>
#include <cmath>
#include <new>

namespace web {
namespace {

// These bound the "columns" parameter of /api/history: left out, a request gets a thousand
// columns, and a number below 1 or above 4000 is refused in History before the index is touched.
constexpr int kDefaultColumns = 1000;
constexpr int kMostColumns = 4000;
// Counted in bytes, not characters, since AddSpan compares it with the size of the string; a
// reason in a script of two bytes a letter is full at 100 letters.
constexpr std::size_t kLongestReason = 200;
// A request woken this often without its answer is told to come back.
constexpr int kMostWaits = 3;
// Two threads, so that a week's file being read holds up no small one.
constexpr std::size_t kWorkThreads = 2;
constexpr std::size_t kMostJobs = 16;
// A week's history takes about 80 MB.
constexpr std::size_t kIndexEntries = 8;
// With a week's history at about 80 MB, four of them (320 MB) fit and a fifth does not, so long
// measurements meet this bound before the eight entries above; small ones meet the entries first.
constexpr std::size_t kIndexBytes = std::size_t(384) * 1024 * 1024;
// Also the bound on m_sidecars in Sidecar, so a change here changes how many parsed sidecars are
// held as well as how many answers.
constexpr std::size_t kAnswerEntries = 32;
constexpr std::size_t kAnswerBytes = std::size_t(16) * 1024 * 1024;
constexpr const char* kDefaultPeriod = "15m";
constexpr std::size_t kMostScans = 8;
// A table longer than this is refused rather than built: a week in periods
// of a tenth would be six million rows.
constexpr double kMostPeriods = 100000;

// Seconds in their shortest exact form: 0.1, 86400.
void WriteSeconds(formats::JsonWriter& j, double s)
{
    // JSON has no infinity and no NaN, so such a time is written as null. For finite values the
    // shortest form of a double needs at most 24 characters, which the buffer of 32 holds.
    if (!std::isfinite(s)) {
        j.Null();
        return;
    }
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, s);
    j.Raw(ec == std::errc() ? std::string_view(buf, std::size_t(end - buf)) : std::string_view("0"));
}

// The whole text must be the number: "12.5" is taken, while "12s", " 12" and "+12" are not.
// from_chars also reads "inf" and "nan" as valid, hence the test for a finite value. It ignores
// the locale, so the decimal sign is a point.
std::optional<double> Number(const std::string& text)
{
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A query parameter in seconds; false with the reason when it is there but no number.
bool SecondsParam(MHD_Connection* c, const char* name, std::optional<double>& out, std::string& error)
{
    // A parameter that is absent is no error: out stays empty and the answer is true, so callers
    // must look at the optional itself to learn whether a value was given.
    std::optional<std::string> text = WebRequest::Param(c, name);
    if (!text)
        return true;
    out = Number(*text);
    if (!out)
        error = std::string("\"") + name + "\" must be a number of seconds";
    return out.has_value();
}

// Takes a whole number from 0 to 2147483647: "2147483648" fails as out of range, "3x" for its tail
// and "-1" for its sign. out may have been written even when the answer is false, so it counts
// only after true. RemoveSpan uses the same check for the index of a span.
bool TestNumber(const std::string& text, std::int32_t& out)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && out >= 0;
}

// The local time of day of the test's start, in seconds, to align its periods.
std::optional<double> ClockOf(const formats::MeasurementSidecarData& data, std::int32_t test)
{
    // Empty when the sidecar has no clock for the test; the periods are then made without a time
    // of day to align to.
    const std::optional<formats::TestClock> clock = data.ClockOf(test);
    return clock ? std::optional<double>(clock->LocalSecondsOfDay()) : std::nullopt;
}

void WriteEvents(formats::JsonWriter& j, const formats::MeasurementSidecarData& data, std::int32_t test)
{
    j.Key("events").BeginArray();
    for (const formats::MeasurementEvent& e : data.events) {
        // The sidecar holds the events of several tests in one list, so those of other tests are
        // passed over here.
        if (e.test != test)
            continue;
        j.BeginObject().Member("test", e.test).Member("number", e.number).Member("trigger", e.trigger);
        j.Member("detail", e.detail).Key("start_s");
        WriteSeconds(j, e.start_s);
        j.Key("duration_s");
        WriteSeconds(j, e.duration_s);
        j.Member("maximum", e.maximum).Member("LAeq", e.LAeq).Member("clip", e.clip).Key("clipStart_s");
        WriteSeconds(j, e.clipStart_s);
        j.Key("clipSeconds");
        WriteSeconds(j, e.clipSeconds);
        j.EndObject();
    }
    j.EndArray();
}

// The spans keep the order they have in the sidecar, and a client counts them from 0 to name one
// for removal. RemoveSpan counts with the same filter on the test, so filtering or sorting
// differently here would make it take out the wrong span.
void WriteSpans(formats::JsonWriter& j, const formats::MeasurementSidecarData& data, std::int32_t test)
{
    j.Key("excluded").BeginArray();
    for (const formats::ExcludedTestSpan& s : data.excluded) {
        if (s.test != test)
            continue;
        j.BeginObject().Member("test", s.test).Key("from_s");
        WriteSeconds(j, s.span.from_s);
        j.Key("to_s");
        WriteSeconds(j, s.span.to_s);
        j.Member("reason", s.span.reason).EndObject();
    }
    j.EndArray();
}

void WriteDamage(formats::JsonWriter& j, const WalkEnd& end)
{
    // The member is left out altogether when the walk met no damage, so its presence is what tells
    // the page of it.
    if (end.damage.empty())
        return;
    j.Key("damage").BeginObject().Member("offset", end.damageOffset).Member("what", end.damage).EndObject();
}

void DoseFigures(formats::JsonWriter& j, const CDosimeter& d)
{
    CDosimeter::Figures f = d.Read();
    j.BeginObject().Member("dose", f.dose).Member("projectedDose", f.projectedDose).Member("Lavg", f.Lavg);
    j.Member("TWA", f.TWA).Member("LEX8h", f.LEX8h).Member("hours", f.hours).EndObject();
}

// For work on the background threads, which hands back a result rather than a reply: Obtain later
// turns a status other than 200 into a reply through m_fail, for the request that finds it in the
// cache.
MeasurementResult Refused(int status, std::string error)
{
    MeasurementResult r;
    r.status = status;
    r.error = std::move(error);
    return r;
}

// Seconds in tenths, as the meter counts its intervals.
double SecondsOf(const CHistoryIndex& index) { return double(index.Intervals()) / 10.0; }

// Test 3 gives "3" and no test gives "last", so the two never share a cache entry, even where the
// last test is number 3.
std::string TestKey(std::optional<std::int32_t> test) { return test ? std::to_string(*test) : "last"; }

}  // namespace

// The figures (and periods) of a growing file's test so far, to go on with
// when it has grown.
struct SurveyScan {
    // Where the walk stopped, and whether it has found the test. Survey hands it to ScanTest
    // again, so it must stay paired with the figures below: moving one without the other would
    // count intervals twice or leave some out.
    ScanPlace place;
    std::string sidecarVersion;  // of the spans and the clock
    std::int32_t test = 0;
    // Empty until begin in Survey has run, as the figures need the test's number to pick its spans
    // and its clock.
    std::optional<SurveyFigures> figures;
};

// The scan is taken out of the map, not shared, so the job that has it may add intervals to it
// without a lock. If that job fails before PutScan, the scan is gone and the next one reads the
// file from its start.
std::shared_ptr<SurveyScan> HistoryRoutes::TakeScan(const std::string& key)
{
    std::lock_guard lock(m_scansMutex);
    auto it = m_scans.find(key);
    if (it == m_scans.end())
        return nullptr;
    std::shared_ptr<SurveyScan> scan = std::move(it->second);
    m_scans.erase(it);
    return scan;
}

void HistoryRoutes::PutScan(const std::string& key, std::shared_ptr<SurveyScan> scan)
{
    std::lock_guard lock(m_scansMutex);
    // One data file is growing at a time; a few tests and rules of it at most.
    if (m_scans.size() >= kMostScans)
        m_scans.clear();
    m_scans[key] = std::move(scan);
}

// What a request names: the running test, or a test of a measurement file.
struct HistoryRoutes::Target {
    // When true, growing is true as well and test holds the running test's number, so *t.test may
    // be read without a check. host may still be empty, which is why the routes that read the file
    // test it themselves.
    bool live = false;                 // the meter's own index of its running test
    std::filesystem::path host;        // the measurement file; the data file for the running test
    std::string device;                // its device path, for its sidecar
    bool growing = false;              // the meter's data file, being appended to
    std::optional<std::int32_t> test;  // none: the file's last test
};

// The connection handed to Await comes back as the tag when its work is over, and resuming it
// makes libmicrohttpd call the request's handler again. The route then runs from its beginning and
// finds the result in the cache.
HistoryRoutes::HistoryRoutes(const WebPorts& ports, const FileCatalog* files, Refusal fail)
    : m_ports(ports),
      m_files(files),
      m_fail(std::move(fail)),
      m_work(std::make_unique<BackgroundWork>(
          kWorkThreads, kMostJobs, [](void* tag) { MHD_resume_connection(static_cast<MHD_Connection*>(tag)); })),
      m_indexes(kIndexEntries, kIndexBytes),
      m_answers(kAnswerEntries, kAnswerBytes)
{
}

// Queued jobs refer to the two caches, and those for figures and periods to this object too, so
// the work is stopped before the members are destroyed.
HistoryRoutes::~HistoryRoutes() { Stop(); }

void HistoryRoutes::Stop() { m_work->Stop(); }

// Must be kept in step with Route, which sends a path it does not name to History: a path added
// here without a branch there would be answered as /api/history.
bool HistoryRoutes::Handles(const std::string& path)
{
    return path == "/api/history" || path == "/api/history/at" || path == "/api/spectrum" || path == "/api/periods" ||
        path == "/api/figures" || path == "/api/excluded";
}

// No reply means that the request is parked, not that it failed; the connection has been suspended
// and the same route is taken again once it is resumed.
std::optional<WebReply> HistoryRoutes::Route(MHD_Connection* c, const std::string& path, const std::string& method,
                                             Exchange& ex)
{
    if (path == "/api/excluded") {
        if (method == "POST")
            return AddSpan(c, ex);
        if (method == "DELETE")
            return RemoveSpan(c, ex);
        return std::move(
            m_fail(405, "spans are added with POST and removed with DELETE").Header("Allow", "POST, DELETE"));
    }
    // The remaining paths only read, so the two methods that change something are turned away
    // here; other methods go on to the handlers.
    if (method == "POST" || method == "DELETE")
        return m_fail(405, "method not allowed");
    if (path == "/api/figures")
        return Figures(c, ex);
    if (path == "/api/periods")
        return Periods(c, ex);
    return History(c, ex, path);
}

// Returns a refusal, or nothing once out is filled. Without a path the request means the meter's
// data file, and its running test unless another number is given. With a path it means that file,
// read from disk even when the meter is still writing it.
std::optional<WebReply> HistoryRoutes::Resolve(const std::optional<std::string>& path,
                                               const std::optional<std::string>& test, Target& out) const
{
    const WebPorts& ports = m_ports;
    if (test) {
        std::int32_t number = 0;
        if (!TestNumber(*test, number))
            return m_fail(400, "\"test\" must be a test number");
        out.test = number;
    }
    MeterState m = ports.meter ? ports.meter->Read() : MeterState{};
    std::optional<std::filesystem::path> dataFile;
    if (!m.dataFile.empty() && ports.root)
        dataFile = ports.root->ToHost(m.dataFile, nullptr);
    if (!path || path->empty()) {
        if (!ports.meter)
            return m_fail(404, "no meter: name a measurement file");
        out.device = m.dataFile;
        out.host = dataFile.value_or(std::filesystem::path());
        out.growing = true;
        // A request for the running test's own number is treated like one that gives none. With
        // the meter on test 7, no test or test 7 is answered from the meter's index if there is
        // one, while test 5 is read from the data file.
        if (!out.test || *out.test == m.testNumber) {
            out.test = m.testNumber;
            out.live = ports.history != nullptr;
        }
        // A running test with an index can be shown without a data file; anything else needs a
        // file to read.
        if (!out.live && out.host.empty())
            return m_fail(404, "the meter has no data file");
        return std::nullopt;
    }
    if (!m_files)
        return m_fail(503, "no device root");
    std::string error;
    std::optional<std::filesystem::path> host = m_files->Measurement(*path, error);
    if (!host)
        return m_fail(404, error);
    out.host = *host;
    // The sidecar is found by the device path, so it is worked out from the file that was
    // resolved; the text of the request serves only where there is no such path.
    out.device = ports.root->ToDevice(*host).value_or(*path);
    std::error_code ec;
    // Asks whether both paths lead to the same file, so that another spelling of the data file's
    // path is still recognised. On an error the answer is false and the file is read as a finished
    // one.
    out.growing = dataFile && std::filesystem::equivalent(*dataFile, *host, ec);
    return std::nullopt;
}

std::optional<WebReply> HistoryRoutes::ResolveQuery(MHD_Connection* c, Target& out) const
{
    return Resolve(WebRequest::Param(c, "path"), WebRequest::Param(c, "test"), out);
}

// From the cache when made from the files as they are now, or by the very
// work this request waited for (a file being appended to changes all the
// time); else the work is queued and the request parked. Work that failed
// gives its refusal as the reply.
HistoryRoutes::Outcome HistoryRoutes::Obtain(MHD_Connection* c, Exchange& ex, MeasurementCache& cache,
                                             const std::string& key, const std::string& version, Make make)
{
    Outcome out;
    // An entry of another version is normally passed over. It is accepted when this request has
    // waited for that key, since a file that grows during the read would otherwise have a new
    // version at each return and the request would wait until it was refused.
    if (std::optional<MeasurementCache::Hit> hit = cache.Find(key);
        hit && (hit->version == version || ex.waitedFor == key)) {
        out.result = hit->result;
        if (out.result->status != 200)
            out.reply = m_fail(out.result->status, out.result->error);
        return out;
    }
    // Counts the times parked: after three waits, a fourth call that still finds no result gets
    // 503. This can happen when the entry was pushed out of the cache before the request came back
    // to it.
    if (ex.waits >= kMostWaits) {
        out.reply = std::move(
            m_fail(503, "the meter is busy reading measurements; try again in a moment").Header("Retry-After", "1"));
        return out;
    }
    // The version was taken before the read starts. If the file grows in between, the result is
    // filed under the older version and a later request reads again, which is the harmless way
    // round. The key, version and work are held by value, as the request's handler has returned
    // long before the job ends.
    auto job = [&cache, key, version, make = std::move(make)](const std::atomic<bool>& cancel) {
        MeasurementResult r;
        try {
            r = make(cancel);
        } catch (const std::bad_alloc&) {
            // Caught here because the job runs on a worker thread, where an exception that got out
            // would end the program. The refusal goes into the cache like a result, so the waiting
            // request learns of it.
            r = Refused(507, "the meter has not the memory to read this measurement");
        }
        // A read that was cancelled may have stopped half way, so its result is dropped rather
        // than served as the whole.
        if (!cancel)
            cache.Put(key, version, std::make_shared<const MeasurementResult>(std::move(r)));
    };
    switch (m_work->Await(key, std::move(job), c)) {
    case BackgroundWork::Park::Full:
        out.reply = std::move(
            m_fail(503, "the meter is busy reading measurements; try again in a moment").Header("Retry-After", "1"));
        return out;
    case BackgroundWork::Park::Stopping:
        out.reply = m_fail(503, "the meter is stopping");
        return out;
    case BackgroundWork::Park::Waiting:
        break;
    }
    // The exchange outlives this call: when the handler runs again, waitedFor lets it accept the
    // result of this very work, and waits brings it nearer to the limit above.
    ex.waitedFor = key;
    ++ex.waits;
    out.parked = true;
    MHD_suspend_connection(c);
    return out;
}

HistoryRoutes::Outcome HistoryRoutes::InBackground(MHD_Connection* c, Exchange& ex, const std::string& key,
                                                   const std::string& version, Make make)
{
    // These results share m_answers with the figures and the periods, whose keys start with
    // "figures|" and "periods|"; a key for other work needs a beginning of its own.
    return Obtain(c, ex, m_answers, key, version, std::move(make));
}

HistoryRoutes::Outcome HistoryRoutes::IndexOf(MHD_Connection* c, Exchange& ex, const Target& t)
{
    // Copies for the job, since the Target is a local of the route and is gone once the request is
    // parked.
    const std::filesystem::path host = t.host;
    const bool growing = t.growing;
    const std::optional<std::int32_t> test = t.test;
    return Obtain(c, ex, m_indexes, "index|" + host.string() + "|" + TestKey(test), FileVersion(host),
                  [host, growing, test](const std::atomic<bool>& cancel) {
                      std::string error;
                      std::optional<MeasurementHistory> read =
                          ReadMeasurementHistory(host, growing, test, cancel, error);
                      if (!read)
                          return Refused(404, error);
                      MeasurementResult r;
                      r.history = std::make_shared<const MeasurementHistory>(std::move(*read));
                      return r;
                  });
}

// Gives the parsed sidecar, from m_sidecars while its file's version is unchanged. Null means that
// it could not be read, with the reason in error; a target without a device path gives empty data
// instead. The data are shared and const, so a caller may go on using them after the map has
// replaced or dropped them.
std::shared_ptr<const formats::MeasurementSidecarData> HistoryRoutes::Sidecar(const Target& t, std::string& error)
{
    if (t.device.empty())
        return std::make_shared<const formats::MeasurementSidecarData>();
    std::string version = "none";
    if (std::optional<std::filesystem::path> host =
            m_ports.root ? m_ports.root->ToHost(measurementsidecar::PathFor(t.device), nullptr) : std::nullopt)
        version = FileVersion(*host);
    {
        // Held for the lookup alone, not while the file is read below, so a slow read does not
        // hold up other requests. Two requests may then read the same sidecar, and the later one's
        // copy stays in the map.
        std::lock_guard lock(m_sidecarMutex);
        auto it = m_sidecars.find(t.device);
        if (it != m_sidecars.end() && it->second.first == version)
            return it->second.second;
    }
    std::optional<formats::MeasurementSidecarData> read = formats::ReadSidecar(t.device, error);
    if (!read)
        return nullptr;
    auto data = std::make_shared<const formats::MeasurementSidecarData>(std::move(*read));
    // The version stored was taken before the read, so a sidecar changed meanwhile is read again
    // on the next request. A failed read is not stored at all and is tried afresh.
    std::lock_guard lock(m_sidecarMutex);
    // A handful of measurements are looked at at once; start afresh past that.
    if (m_sidecars.size() >= kAnswerEntries)
        m_sidecars.clear();
    m_sidecars[t.device] = {version, data};
    return data;
}

// /api/history, /api/history/at and /api/spectrum: from the meter's index
// of its running test, or from the file's index, built once.
std::optional<WebReply> HistoryRoutes::History(MHD_Connection* c, Exchange& ex, const std::string& path)
{
    Target t;
    if (std::optional<WebReply> refused = ResolveQuery(c, t))
        return refused;
    std::string error;
    std::optional<double> from, to, at;
    int columns = kDefaultColumns;
    if (!SecondsParam(c, "from", from, error) || !SecondsParam(c, "to", to, error) || !SecondsParam(c, "t", at, error))
        return m_fail(400, error);
    if (std::optional<std::string> text = WebRequest::Param(c, "columns")) {
        auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), columns);
        if (text->empty() || ec != std::errc() || end != text->data() + text->size() || columns < 1 ||
            columns > kMostColumns)
            return m_fail(400, "\"columns\" must be a whole number from 1 to " + std::to_string(kMostColumns));
    }
    // Checked only when both ends are given; a missing end is filled in from the length of the
    // test, which is not known yet.
    if (from && to && *from >= *to)
        return m_fail(400, "\"from\" must be before \"to\"");
    const bool cursor = path == "/api/history/at";
    if (cursor && !at)
        return m_fail(400, "\"t\" must be a number of seconds");

    // What is wanted of the index, taken while it is held.
    struct Taken {
        std::int32_t test = 0;
        double seconds = 0, from = 0, to = 0;
        std::vector<HistoryColumn> columns;
        std::vector<HistoryMarker> markers;
        float LAF = NAN, LAeq = NAN;
        std::array<double, kBandCount> bands{};
    } taken;
    // Run on the meter's index while that is held, or on the file's index, so it only copies out
    // what the answer needs; the JSON is written afterwards from the copy.
    auto take = [&](const CHistoryIndex& index, const std::vector<HistoryMarker>& markers) {
        taken.seconds = SecondsOf(index);
        taken.from = from.value_or(0.0);
        // A start beyond the end gives an empty range, not a reversed one: for a test of 60 s,
        // from=90 without "to" makes both ends 90.
        taken.to = to.value_or(std::max(taken.seconds, taken.from));
        if (cursor) {
            // There is no level at that moment: both are set to NaN, whatever At left in them.
            if (!index.At(*at, taken.LAF, taken.LAeq))
                taken.LAF = taken.LAeq = NAN;
        } else if (path == "/api/spectrum") {
            taken.bands = index.Spectrum(taken.from, taken.to);
        } else {
            // The range can still be empty or reversed here, as with to=-5 and no "from", which
            // starts at 0; no columns are asked for then and the list stays empty.
            if (taken.from < taken.to)
                taken.columns = index.Columns(taken.from, taken.to, columns);
            for (const HistoryMarker& m : markers) {
                if (m.t_s >= taken.from && m.t_s <= taken.to)
                    taken.markers.push_back(m);
            }
        }
    };
    WalkEnd end;
    if (t.live) {
        taken.test = *t.test;
        m_ports.history->Read(take);
    } else {
        // The outcome has three cases, looked at in this order: parked, refused, or a result with
        // a history. Only the last has a history to dereference.
        Outcome index = IndexOf(c, ex, t);
        if (index.parked)
            return std::nullopt;
        if (index.reply)
            return std::move(*index.reply);
        const MeasurementHistory& read = *index.result->history;
        const TestHistory* test = read.found ? &read.test : nullptr;
        // A growing file may lack the test asked for because nothing of it has been written yet,
        // so a numbered test is shown as empty. In a finished file, or when no number was given,
        // there is nothing to show and the request is refused.
        if (!test && !(t.growing && t.test))
            return m_fail(400,
                          t.test ? "the measurement has no test " + std::to_string(*t.test)
                                 : std::string("the measurement holds no test"));
        if (test) {
            taken.test = test->test;
            take(test->index, test->markers);
        } else {
            taken.test = *t.test;
            // A fresh index and no markers stand in for the test, so the answer has its usual
            // shape.
            take(CHistoryIndex(), {});
        }
        // Copied out, because the index and its result are let go at the end of this block while
        // the damage is written much later.
        end = index.result->history->end;
    }

    formats::JsonWriter j;
    j.BeginObject();
    if (cursor) {
        j.Key("t");
        WriteSeconds(j, *at);
        j.Member("LAF", taken.LAF).Member("LAeq", taken.LAeq).EndObject();
        return WebReply::Json(j.Take());
    }
    if (path == "/api/spectrum") {
        j.Key("from");
        WriteSeconds(j, taken.from);
        j.Key("to");
        WriteSeconds(j, taken.to);
        j.Key("bands").BeginArray();
        for (int k = 0; k < kBandCount; ++k)
            j.String(BandLabel(k));
        j.EndArray().Key("bandEq").BeginArray();
        for (double level : taken.bands)
            j.Double(level);
        j.EndArray().EndObject();
        return WebReply::Json(j.Take());
    }
    j.Member("test", taken.test).Key("seconds");
    WriteSeconds(j, taken.seconds);
    j.Key("from");
    WriteSeconds(j, taken.from);
    j.Key("to");
    WriteSeconds(j, taken.to);
    j.Key("columns").BeginArray();
    for (const HistoryColumn& col : taken.columns) {
        j.BeginObject().Key("t");
        WriteSeconds(j, col.from_s);
        j.Key("t1");
        WriteSeconds(j, col.to_s);
        j.Member("n", col.intervals).Member("LAFmin", col.LAFmin).Member("LAFmax", col.LAFmax);
        j.Member("LAeq", col.LAeq).EndObject();
    }
    j.EndArray().Key("markers").BeginArray();
    for (const HistoryMarker& m : taken.markers) {
        j.BeginObject().Key("t");
        WriteSeconds(j, m.t_s);
        j.Member("number", m.number).EndObject();
    }
    j.EndArray();
    // Looked up after the index is released, under the test number that was found, which for a
    // request without one is the file's last test.
    std::shared_ptr<const formats::MeasurementSidecarData> sidecar = Sidecar(t, error);
    if (sidecar) {
        WriteEvents(j, *sidecar, taken.test);
        WriteSpans(j, *sidecar, taken.test);
    } else {
        // The history is still worth seeing; the page is told why the rest is not there.
        j.Key("events").BeginArray().EndArray().Key("excluded").BeginArray().EndArray();
        j.Member("sidecarError", error);
    }
    WriteDamage(j, end);
    return WebReply::Json(j.EndObject().Take());
}

// The rules of the meter's dosimeters as they are now, or those of a new bank when there is no
// meter or it has none, so the figures have rules to work with in both cases.
std::vector<DosimeterRule> HistoryRoutes::Rules() const
{
    std::vector<DosimeterRule> rules;
    if (m_ports.meter) {
        for (const CDosimeter& d : m_ports.meter->Read().dosimeters)
            rules.push_back(d.Rule());
    }
    if (rules.empty()) {
        const CDosimeterBank defaults;
        for (const CDosimeter& d : defaults.Dosimeters())
            rules.push_back(d.Rule());
    }
    return rules;
}

std::shared_ptr<const SurveyScan> HistoryRoutes::Survey(const Target& t, const std::string& key,
                                                        const std::string& sidecarVersion,
                                                        const formats::MeasurementSidecarData& sidecar,
                                                        const std::vector<DosimeterRule>& rules,
                                                        std::optional<double> period_s, const std::atomic<bool>& cancel,
                                                        WalkEnd& end, MeasurementResult& refused)
{
    // A growing file is read on from where the last read of it stopped.
    std::shared_ptr<SurveyScan> scan = t.growing ? TakeScan(key) : nullptr;
    // A kept scan has already sorted its intervals by the spans of its sidecar, so a changed
    // sidecar makes it useless, as does a file that its stored walk no longer fits. Either way the
    // test is counted again from the start.
    if (!scan || scan->sidecarVersion != sidecarVersion || !StillHolds(t.host, scan->place.walk)) {
        scan = std::make_shared<SurveyScan>();
        scan->sidecarVersion = sidecarVersion;
        // The number matters when the walk finds no test: begin is then called below with the
        // number asked for, or 0 when there was none.
        scan->test = t.test.value_or(0);
    }
    SurveyScan& s = *scan;
    // Replaces whatever figures were there, so those of an earlier test do not run on into this
    // one. The spans and the clock are looked up by the number the walk gives, which is how a
    // request for the last test gets the right ones.
    auto begin = [&](std::int32_t number) {
        s.test = number;
        std::optional<SurveyFigures::Periods> periods;
        if (period_s)
            periods = SurveyFigures::Periods{*period_s, ClockOf(sidecar, number)};
        s.figures.emplace(sidecar.SpansOf(number), rules, periods);
    };
    // The walk gives a test's intervals in order from its first, as the figures count them.
    auto add = [&](const IntervalRecord& r, std::int64_t) { s.figures->Add(r); };
    std::string error;
    // On failure the scan is not put back, since its place and its figures may no longer agree.
    if (!ScanTest(t.host, t.growing, t.test, begin, add, cancel, s.place, end, error)) {
        refused = Refused(404, error);
        return nullptr;
    }
    if (!s.place.found) {
        // The running test may have written nothing yet.
        if (!t.growing) {
            refused = Refused(400,
                              t.test ? "the measurement has no test " + std::to_string(*t.test)
                                     : std::string("the measurement holds no test"));
            return nullptr;
        }
        // Gives the scan figures without intervals, so that callers may dereference figures
        // whenever a scan is returned.
        begin(s.test);
    }
    // One job of a key runs at a time: the next takes it only once this one is done.
    if (t.growing)
        PutScan(key, scan);
    // Handed on as const: the scan may now be in the map too, and whoever needs to change the
    // figures must copy them first, as Periods does.
    return scan;
}

// Figures of every interval and of those kept, read from the file whole:
// the stored intervals alone give them, the same for the running test and
// the measurement it is saved as.
std::optional<WebReply> HistoryRoutes::Figures(MHD_Connection* c, Exchange& ex)
{
    Target t;
    if (std::optional<WebReply> refused = ResolveQuery(c, t))
        return refused;
    if (t.host.empty())
        return m_fail(404, "the meter has no data file");
    std::vector<DosimeterRule> rules = Rules();
    // The rules are part of the key, not of the version: a changed rule leads to another entry and
    // another scan, so doses summed under the old rule are not continued with the new one.
    std::string rulesKey;
    for (const DosimeterRule& r : rules)
        rulesKey += r.Spec() + ";";
    // Joined with the data file's version below, so the stored answer is outdated when either file
    // changes, as it does when a span is added or removed.
    const std::string sidecarVersion = FileVersion(measurementsidecar::PathFor(t.host.string()));
    const std::string key = "figures|" + t.host.string() + "|" + TestKey(t.test) + "|" + rulesKey;
    Outcome out =
        Obtain(c, ex, m_answers, key, FileVersion(t.host) + "|" + sidecarVersion,
               [this, t, rules, key, sidecarVersion](const std::atomic<bool>& cancel) {
                   std::string error;
                   std::optional<formats::MeasurementSidecarData> sidecar = formats::ReadSidecar(t.device, error);
                   if (!sidecar)
                       return Refused(422, error);
                   WalkEnd end;
                   MeasurementResult refused;
                   const std::shared_ptr<const SurveyScan> scan =
                       Survey(t, key, sidecarVersion, *sidecar, rules, std::nullopt, cancel, end, refused);
                   // Survey fills refused whenever it returns null, so its reason can be passed on
                   // as it is.
                   if (!scan)
                       return refused;
                   const SurveyScan& f = *scan;
                   const std::int32_t test = f.test;
                   // One index serves both lists below, so the dosimeters for every interval and
                   // for the kept ones must stay in the same order and number.
                   const std::vector<CDosimeter>&doseAll = f.figures->AllDosimeters(),
                         &doseKept = f.figures->KeptDosimeters();
                   formats::JsonWriter j;
                   j.BeginObject().Member("test", test).Key("all");
                   formats::WriteFigures(j, f.figures->All());
                   j.Key("kept");
                   formats::WriteFigures(j, f.figures->Kept());
                   j.Key("dosimeters").BeginArray();
                   for (std::size_t i = 0; i < doseAll.size(); ++i) {
                       j.BeginObject().Member("name", doseAll[i].Rule().name).Member("rule", doseAll[i].Rule().Spec());
                       j.Key("all");
                       DoseFigures(j, doseAll[i]);
                       j.Key("kept");
                       DoseFigures(j, doseKept[i]);
                       j.EndObject();
                   }
                   j.EndArray();
                   WriteSpans(j, *sidecar, test);
                   WriteDamage(j, end);
                   MeasurementResult r;
                   r.body = j.EndObject().Take();
                   return r;
               });
    if (out.parked)
        return std::nullopt;
    if (out.reply)
        return std::move(*out.reply);
    return WebReply::Json(out.result->body);
}

// The periodic table, aligned to the meter's clock at the test's start
// when its sidecar tells it.
std::optional<WebReply> HistoryRoutes::Periods(MHD_Connection* c, Exchange& ex)
{
    Target t;
    if (std::optional<WebReply> refused = ResolveQuery(c, t))
        return refused;
    if (t.host.empty())
        return m_fail(404, "the meter has no data file");
    std::string error;
    const std::string periodText = WebRequest::Param(c, "period").value_or(kDefaultPeriod);
    std::optional<double> period = CPeriodicLeq::ParseLength(periodText, error);
    if (!period)
        return m_fail(400, "\"period\": " + error);
    std::error_code ec;
    // Every item an interval, at most.
    const double most = double(std::filesystem::file_size(t.host, ec)) / double(items::kIntervalBytes) / 10.0 / *period;
    // When the size cannot be had, file_size returns its largest value along with the error, so
    // the estimate must be ignored then; the read itself reports what is wrong with the file.
    if (!ec && most > kMostPeriods)
        return m_fail(400,
                      "\"period\": " + periodText + " would cut the test into more than " +
                          std::to_string(int(kMostPeriods)) + " periods; choose a longer one");
    const std::string format = WebRequest::Param(c, "format").value_or("json");
    if (format != "json" && format != "csv")
        return m_fail(400, "\"format\" must be json or csv");
    const bool csv = format == "csv";
    const std::string sidecarVersion = FileVersion(measurementsidecar::PathFor(t.host.string()));
    // The format belongs to the key because the stored answer is the finished text. The same key
    // names the kept scan, so JSON and CSV of a growing file are read on separately.
    const std::string key =
        "periods|" + t.host.string() + "|" + TestKey(t.test) + "|" + std::to_string(*period) + "|" + format;
    const double length = *period;
    Outcome out =
        Obtain(c, ex, m_answers, key, FileVersion(t.host) + "|" + sidecarVersion,
               [this, t, length, csv, key, sidecarVersion](const std::atomic<bool>& cancel) {
                   std::string error;
                   std::optional<formats::MeasurementSidecarData> sidecar = formats::ReadSidecar(t.device, error);
                   if (!sidecar)
                       return Refused(422, error);
                   WalkEnd end;
                   MeasurementResult refused;
                   const std::shared_ptr<const SurveyScan> scan =
                       Survey(t, key, sidecarVersion, *sidecar, {}, length, cancel, end, refused);
                   if (!scan)
                       return refused;
                   // The table so far, from a copy: the scan is kept to go on with.
                   const std::int32_t test = scan->test;
                   // The copy is what gets finished. Intervals still to come are added to the kept
                   // scan, which therefore has to stay unfinished.
                   SurveyFigures sofar = *scan->figures;
                   sofar.Finish();
                   const std::vector<PeriodFigures>& periods = sofar.PeriodTable();
                   MeasurementResult r;
                   r.body = csv ? formats::PeriodsCsvHeader(test != 0) + formats::PeriodsCsvRows(periods, test)
                                : formats::PeriodsJson(periods);
                   return r;
               });
    if (out.parked)
        return std::nullopt;
    if (out.reply)
        return std::move(*out.reply);
    if (!csv)
        return WebReply::Json(out.result->body);
    WebReply r;
    r.type = "text/csv; charset=utf-8";
    r.body = out.result->body;
    // The download is named after the measurement without its last extension: "site.dat" becomes
    // "site-periods.csv".
    r.Header("Content-Disposition", ContentDisposition::Attachment(t.host.stem().string() + "-periods.csv"));
    return r;
}

// How long the test is and its number: the meter's index, or the file's.
std::optional<WebReply> HistoryRoutes::Seconds(MHD_Connection* c, Exchange& ex, const Target& t, double& seconds,
                                               std::int32_t& test, bool& parked)
{
    parked = false;
    if (t.live) {
        test = *t.test;
        m_ports.history->Read(
            [&](const CHistoryIndex& index, const std::vector<HistoryMarker>&) { seconds = SecondsOf(index); });
        return std::nullopt;
    }
    Outcome index = IndexOf(c, ex, t);
    parked = index.parked;
    if (index.parked)
        return std::nullopt;
    if (index.reply)
        return std::move(*index.reply);
    const MeasurementHistory& read = *index.result->history;
    const TestHistory* found = read.found ? &read.test : nullptr;
    // Unlike History, this refuses a growing test that has nothing in the file yet: with no length
    // there is no span to check against it.
    if (!found)
        return m_fail(400,
                      t.test ? "the measurement has no test " + std::to_string(*t.test)
                             : std::string("the measurement holds no test"));
    test = found->test;
    seconds = SecondsOf(found->index);
    return std::nullopt;
}

WebReply HistoryRoutes::SpansReply(const Target& t, std::int32_t test)
{
    std::string error;
    // Called after the sidecar was updated: the changed file has another version, so Sidecar reads
    // it again and the client gets the list as it now stands, with the indexes to use next.
    std::shared_ptr<const formats::MeasurementSidecarData> sidecar = Sidecar(t, error);
    if (!sidecar)
        return m_fail(422, error);
    formats::JsonWriter j;
    j.BeginObject();
    WriteSpans(j, *sidecar, test);
    return WebReply::Json(j.EndObject().Take());
}

// {"path","test","from_s","to_s","reason"}, or "last_s" in place of from_s
// and to_s for the end of the running test: kept in the measurement's
// sidecar, the intervals left as they are.
std::optional<WebReply> HistoryRoutes::AddSpan(MHD_Connection* c, Exchange& ex)
{
    std::string error;
    std::optional<formats::JsonValue> doc = formats::JsonValue::ParseObject(ex.body, error);
    if (!doc || !doc->OnlyMembers({"path", "test", "from_s", "to_s", "last_s", "reason"}, error))
        return m_fail(400, error);
    // Empty both for a member that is missing and for one that is not a number, so the checks
    // below cover the two cases with one message.
    auto number = [&](const char* name) -> std::optional<double> {
        const formats::JsonValue* v = doc->Find(name);
        if (!v || v->type() != formats::JsonValue::Type::Number)
            return std::nullopt;
        return v->AsNumber();
    };
    std::optional<std::string> path, test;
    if (const formats::JsonValue* p = doc->Find("path")) {
        if (p->type() != formats::JsonValue::Type::String)
            return m_fail(400, "\"path\" must be the device path of a measurement file, or empty");
        path = p->AsString();
    }
    if (const formats::JsonValue* n = doc->Find("test")) {
        // A value of another type becomes -1 and falls to the same check. The range is tested
        // before the cast, and 2.5 is refused because it differs from its floor. The number then
        // goes on as text, as Resolve takes it from a query.
        double v = n->type() == formats::JsonValue::Type::Number ? n->AsNumber() : -1;
        if (v < 0 || v > 2147483647.0 || v != std::floor(v))
            return m_fail(400, "\"test\" must be a test number");
        test = std::to_string(std::int64_t(v));
    }
    std::string reason;
    if (const formats::JsonValue* r = doc->Find("reason")) {
        if (r->type() != formats::JsonValue::Type::String)
            return m_fail(400, "\"reason\" must be text");
        reason = r->AsString();
    }
    if (reason.size() > kLongestReason)
        return m_fail(400, "the reason is longer than " + std::to_string(kLongestReason) + " bytes");
    const bool last = doc->Find("last_s") != nullptr;
    // Two ways of giving the span that exclude each other: mixed, it would be unclear which end
    // counts.
    if (last && (doc->Find("from_s") || doc->Find("to_s")))
        return m_fail(400, "give \"from_s\" and \"to_s\", or \"last_s\"");
    if (last && (!number("last_s") || *number("last_s") <= 0))
        return m_fail(400, "\"last_s\" must be a number of seconds above 0");
    if (!last && (!number("from_s") || !number("to_s")))
        return m_fail(400, "\"from_s\" and \"to_s\" must be numbers of seconds");

    Target t;
    if (std::optional<WebReply> refused = Resolve(path, test, t))
        return refused;
    // The length of the running test comes straight from the meter's index, so "last_s" counts
    // back from this moment. It also means that such a request is not parked on the way.
    if (last && !t.live)
        return m_fail(400, "\"last_s\" is for the running test alone");
    double seconds = 0;
    std::int32_t testNumber = 0;
    bool parked = false;
    if (std::optional<WebReply> refused = Seconds(c, ex, t, seconds, testNumber, parked))
        return refused;
    // Nothing has been written up to here, so it does no harm that the body is parsed and checked
    // again when the request comes back.
    if (parked)
        return std::nullopt;
    ExcludedSpan span;
    span.reason = reason;
    if (last) {
        span.to_s = seconds;
        // With 120 s measured, "last_s" of 30 gives 90 to 120, and 300 gives 0 to 120, as the
        // start is held at 0. A test with nothing measured gives 0 to 0 and is refused below.
        span.from_s = std::max(0.0, seconds - *number("last_s"));
    } else {
        span.from_s = *number("from_s");
        span.to_s = *number("to_s");
    }
    if (span.from_s >= span.to_s)
        return m_fail(400, "the span must start before it ends");
    // An end exactly at the test's length is allowed, which a span made from "last_s" relies on.
    if (span.from_s < 0 || span.to_s > seconds)
        return m_fail(400, "the span lies outside the test, which lasts " + std::to_string(seconds) + " s");
    if (t.device.empty())
        return m_fail(404, "the meter has no data file to keep the span beside");
    if (!formats::UpdateSidecar(
            t.device,
            [&](formats::MeasurementSidecarData& data) {
                // Filed under the test number that was found, not the one asked for, which may
                // have been left out.
                data.excluded.push_back({testNumber, span});
            },
            error))
        return m_fail(507, error);
    return SpansReply(t, testNumber);
}

// ?path=&test=&index=K: the test's K-th span (from 0, as the lists give them) taken out.
std::optional<WebReply> HistoryRoutes::RemoveSpan(MHD_Connection* c, Exchange& ex)
{
    std::int32_t index = -1;
    std::optional<std::string> text = WebRequest::Param(c, "index");
    if (!text || !TestNumber(*text, index))
        return m_fail(400, "\"index\" must be the number of a span, from 0");
    Target t;
    if (std::optional<WebReply> refused = ResolveQuery(c, t))
        return refused;
    // Only the test number is wanted from Seconds here, so that a request without one acts on the
    // same test as the lists it was shown; the length goes unused.
    double seconds = 0;
    std::int32_t test = 0;
    bool parked = false;
    if (std::optional<WebReply> refused = Seconds(c, ex, t, seconds, test, parked))
        return refused;
    if (parked)
        return std::nullopt;
    if (t.device.empty())
        return m_fail(404, "the meter has no data file");
    bool removed = false;
    std::string error;
    if (!formats::UpdateSidecar(
            t.device,
            [&](formats::MeasurementSidecarData& data) {
                std::int32_t seen = 0;
                for (auto it = data.excluded.begin(); it != data.excluded.end(); ++it) {
                    // seen moves on only for spans of this test, because the right side is not
                    // evaluated for others. With spans of tests 1, 2, 1, 1, index 1 of test 1 is
                    // the third entry.
                    if (it->test == test && seen++ == index) {
                        data.excluded.erase(it);
                        removed = true;
                        // Erasing invalidates the iterator, so the loop must end here.
                        return;
                    }
                }
            },
            error))
        return m_fail(507, error);
    // The flag tells a missing span from a failed write: the update can succeed without having
    // found anything to take out.
    if (!removed)
        return m_fail(400, "test " + std::to_string(test) + " has no span " + std::to_string(index));
    return SpansReply(t, test);
}

void HistoryRoutes::StateMember(formats::JsonWriter& j, const MeterState& m)
{
    // The meter's own count in tenths, 605 giving 60.5 s; where there is an index, its length
    // replaces it, so the state agrees with what /api/history shows.
    double seconds = double(m.testIntervals) / 10.0;
    if (m_ports.history) {
        m_ports.history->Read(
            [&](const CHistoryIndex& index, const std::vector<HistoryMarker>&) { seconds = SecondsOf(index); });
    }
    // Just the device path is filled in, as Sidecar looks at nothing else of the target. An empty
    // path gives empty data, and so counts of 0.
    Target t;
    t.device = m.dataFile;
    std::string error;
    std::shared_ptr<const formats::MeasurementSidecarData> sidecar = Sidecar(t, error);
    std::size_t events = 0, spans = 0;
    // A sidecar that cannot be read leaves both counts at 0 and the state is still written; the
    // reason is told by /api/history instead.
    if (sidecar) {
        for (const formats::MeasurementEvent& e : sidecar->events)
            events += e.test == m.testNumber ? 1 : 0;
        for (const formats::ExcludedTestSpan& s : sidecar->excluded)
            spans += s.test == m.testNumber ? 1 : 0;
    }
    j.Key("history").BeginObject().Key("seconds");
    WriteSeconds(j, seconds);
    j.Member("events", events).Member("excluded", spans).EndObject();
}

}  // namespace web
