/*
 * Turns what is kept beside a measurement (checks, test clocks, events, excluded spans) into JSON
 * and back, and writes, carries and removes that sidecar along with the event clips it names.
 * SidecarJson and ParseSidecar are the two directions of the text. The functions that change a
 * sidecar take one lock for the whole program and then work through the Unlocked helpers, because
 * a thread cannot take that lock twice. Top-level members not known here pass from reading to
 * writing unchanged in meaning. Failure comes back as false or nullopt, with the reason in error.
 */
#include "formats/MeasurementSidecarData.h"

#include "formats/JsonValue.h"
#include "formats/JsonWriter.h"
#include "formats/NumberText.h"
#include "platform/files/File.h"
#include "storage/MeasurementSidecar.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <limits>
#include <mutex>
#include <set>
#include <sstream>

namespace formats {

namespace {

// Every read-edit-write of a sidecar in this program, one at a time.
std::mutex g_sidecarLock;

// The top-level names SidecarJson writes from typed fields. ParseSidecar leaves them out of
// others, so a member newly written there must be listed here too, or it would be kept in others
// as well and written twice.
const char* const kKnownMembers[] = {"checks", "drift", "drifted", "mostDrift", "tests", "events", "excluded"};

// The shortest text that reads back as the same double; null for NaN.
void Number(JsonWriter& json, double value)
{
    // Infinities go to null as well, since JSON can spell neither them nor NaN. ItemReader::Real
    // turns the null back into NaN.
    if (!std::isfinite(value))
        json.Null();
    else
        json.Raw(Shortest(value));
}

// "2027-01-03T17:30:00+01:00": the local clock at the test's start.
std::string LocalTimeText(const TestClock& clock)
{
    std::int64_t ms = clock.startUnixMs;
    // Division truncates toward zero, so a time before 1970 with a broken second needs one less to
    // round down: -1500 ms gives -1 - 1 = -2 s, while -2000 ms stays at -2 s.
    std::int64_t seconds = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
    // The offset is added first so that gmtime_r, which knows no time zone, yields the test's
    // local clock whatever zone this machine is set to.
    auto local = static_cast<std::time_t>(seconds + clock.utcOffset_s);
    std::tm tm{};
    gmtime_r(&local, &tm);
    char text[48];
    const std::int32_t offset = clock.utcOffset_s;
    // Sign and size are printed apart, so that the minutes do not carry a sign of their own:
    // -12600 s gives '-', 12600 / 3600 = 3 and 12600 / 60 % 60 = 30, hence "-03:30".
    const std::int32_t magnitude = offset < 0 ? -offset : offset;
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, offset < 0 ? '-' : '+', magnitude / 3600,
                  magnitude / 60 % 60);
    return text;
}

// A JSON value written back as text, for the members of other writers.
void WriteValue(JsonWriter& json, const JsonValue& value)
{
    // Recurses through arrays and objects, and sends numbers through Number so that they keep
    // their exact double value.
    switch (value.type()) {
    case JsonValue::Type::Null:
        json.Null();
        break;
    case JsonValue::Type::Bool:
        json.Bool(value.AsBool());
        break;
    case JsonValue::Type::Number:
        Number(json, value.AsNumber());
        break;
    case JsonValue::Type::String:
        json.String(value.AsString());
        break;
    case JsonValue::Type::Array:
        json.BeginArray();
        for (const JsonValue& item : value.Items())
            WriteValue(json, item);
        json.EndArray();
        break;
    case JsonValue::Type::Object:
        json.BeginObject();
        for (const auto& [name, member] : value.Members())
            WriteValue(json.Key(name), member);
        json.EndObject();
        break;
    }
}

// Reads the members of one array item, naming the first that is wrong.
class ItemReader {
public:
    // Keeps references to the item and to error, so both must outlive the reader. An item that is
    // no object fails here, and every later read then does nothing.
    ItemReader(const JsonValue& item, std::string where, std::string& error)
        : m_item(item), m_where(std::move(where)), m_error(error)
    {
        if (!item.IsObject())
            Fail("is not an object");
    }
    bool Ok() const { return m_ok; }

    // A member that is absent leaves out as it was, so the item's defaults stand. least and most
    // are both allowed values.
    void Whole(const char* name, std::int64_t& out, std::int64_t least, std::int64_t most)
    {
        const JsonValue* v = Find(name);
        if (!v)
            return;
        // NaN stands in for a value of the wrong type. The range test below is written as a
        // negation because NaN fails every comparison, so one test refuses both cases. The range
        // is settled before the cast, which would be undefined for a double outside std::int64_t;
        // 2.5 is refused because its floor is 2.
        const double x = v->type() == JsonValue::Type::Number ? v->AsNumber() : NAN;
        if (!(x >= static_cast<double>(least) && x <= static_cast<double>(most)) || std::floor(x) != x)
            return Fail(std::string(name) + " is not a whole number in range");
        out = static_cast<std::int64_t>(x);
    }
    void Whole(const char* name, std::int32_t& out)
    {
        // Starts from the present value, so that an absent or refused member writes the same value
        // back.
        std::int64_t x = out;
        Whole(name, x, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
        out = static_cast<std::int32_t>(x);
    }
    // A number; null reads as NaN (a level that was not known).
    void Real(const char* name, double& out)
    {
        const JsonValue* v = Find(name);
        if (!v)
            return;
        if (v->type() == JsonValue::Type::Null)
            out = NAN;
        else if (v->type() == JsonValue::Type::Number)
            out = v->AsNumber();
        else
            Fail(std::string(name) + " is not a number");
    }
    void Text(const char* name, std::string& out)
    {
        const JsonValue* v = Find(name);
        if (!v)
            return;
        if (v->type() != JsonValue::Type::String)
            return Fail(std::string(name) + " is not a string");
        out = v->AsString();
    }

private:
    // Finds nothing once a read has failed. That lets a caller list all its reads in a row and ask
    // Ok() once at the end.
    const JsonValue* Find(const char* name) { return m_ok && m_item.IsObject() ? m_item.Find(name) : nullptr; }
    void Fail(const std::string& why)
    {
        // The first failure stays in the message; later ones do not replace it.
        if (!m_ok)
            return;
        m_ok = false;
        m_error = m_where + " " + why;
    }

    const JsonValue& m_item;
    std::string m_where;
    std::string& m_error;
    bool m_ok = true;
};

// Reads the named array into out, one T for each item. An absent array is no error and leaves out
// as it is. It stops at the first bad item with those before it already in out, so a caller must
// drop out on false, as ParseSidecar does. The index goes into the message: "events[2] start_s is
// not a number".
template <class T, class ReadOne>
bool ReadArray(const JsonValue& document, const char* name, std::vector<T>& out, std::string& error, ReadOne readOne)
{
    const JsonValue* array = document.Find(name);
    if (!array)
        return true;
    if (array->type() != JsonValue::Type::Array) {
        error = std::string(name) + " is not an array";
        return false;
    }
    for (std::size_t i = 0; i < array->Items().size(); ++i) {
        ItemReader reader(array->Items()[i], std::string(name) + "[" + std::to_string(i) + "]", error);
        T item{};
        readOne(reader, item);
        if (!reader.Ok())
            return false;
        out.push_back(std::move(item));
    }
    return true;
}

// Keeps the closing slash, so that a file name can be appended directly: "data/run" gives "data/".
// A path with no slash gives "", and the appended name then stays relative.
std::string FolderOf(const std::string& devicePath)
{
    const std::size_t slash = devicePath.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : devicePath.substr(0, slash + 1);
}

// Tests by opening for reading, so a file that is there but cannot be opened counts as absent.
bool Exists(const std::string& devicePath)
{
    CFile file;
    return file.Open(devicePath, CFile::modeRead);
}

// Replaces to if it is there. On failure part of to may remain, and removing it is left to the
// caller.
bool CopyFile(const std::string& from, const std::string& to, std::string& error)
{
    CFile in;
    CFile out;
    if (!in.Open(from, CFile::modeRead)) {
        error = in.LastError();
        return false;
    }
    if (!out.Open(to, CFile::modeCreate | CFile::modeWrite)) {
        error = out.LastError();
        return false;
    }
    char buffer[65536];
    while (std::size_t n = in.Read(buffer, sizeof buffer)) {
        if (!out.Write(buffer, n)) {
            error = out.LastError();
            return false;
        }
    }
    // Read gives 0 both at the end and on failure, so only the error text tells a whole copy from
    // one broken off.
    if (!in.LastError().empty()) {
        error = in.LastError();
        return false;
    }
    // Flush and Close are checked as well, because buffered data may fail to reach the disk only
    // then.
    if (!out.Flush() || !out.Close()) {
        error = out.LastError();
        return false;
    }
    return true;
}

// The steps are chained so that the first to fail ends the work and LastError is asked straight
// after it. A failed write may leave a partial file for the caller to remove.
bool WriteText(const std::string& devicePath, const std::string& text, std::string& error)
{
    CFile file;
    if (!file.Open(devicePath, CFile::modeCreate | CFile::modeWrite) || !file.Write(text.data(), text.size()) ||
        !file.Flush() || !file.Close()) {
        error = file.LastError();
        return false;
    }
    return true;
}

// Has three outcomes: no sidecar gives empty data, a good one gives its data, and one that cannot
// be read or parsed gives nullopt with error set. Read tells the first from the last by leaving
// why empty. It takes no lock itself, so that functions already holding it can call it.
std::optional<MeasurementSidecarData> ReadUnlocked(const std::string& measurementPath, std::string& error)
{
    std::string why;
    std::optional<std::string> text = measurementsidecar::Read(measurementPath, why);
    if (!text) {
        if (why.empty())
            return MeasurementSidecarData{};
        error = why;
        return std::nullopt;
    }
    std::optional<MeasurementSidecarData> data = ParseSidecar(*text, why);
    if (!data)
        error = "The file " + measurementsidecar::PathFor(measurementPath) + " beside the measurement is damaged (" +
            why + ").";
    return data;
}

// Data with nothing in it removes the file rather than writing an empty one, which matches
// ReadUnlocked giving empty data where there is no file.
bool WriteUnlocked(const std::string& measurementPath, const MeasurementSidecarData& data, std::string& error)
{
    if (data.Empty())
        return measurementsidecar::Remove(measurementPath, error);
    return measurementsidecar::Write(measurementPath, SidecarJson(data), error);
}

// The sidecar and the clips it names; a damaged one goes without its clips.
bool RemoveUnlocked(const std::string& measurementPath, std::string& error)
{
    // The clips go first and the sidecar last. If a clip cannot be removed, the sidecar still
    // names the rest and the call can be repeated; clips already gone are passed over by Exists.
    std::string why;
    if (std::optional<MeasurementSidecarData> data = ReadUnlocked(measurementPath, why)) {
        for (const MeasurementEvent& event : data->events) {
            const std::string clip = FolderOf(measurementPath) + event.clip;
            if (!event.clip.empty() && Exists(clip) && !CFile::Remove(clip, &why)) {
                error = "The clip " + clip + " cannot be removed (" + why + ").";
                return false;
            }
        }
    }
    return measurementsidecar::Remove(measurementPath, error);
}

}  // namespace

// Members kept in others count too, so a sidecar holding only members unknown here is not removed
// by WriteUnlocked.
bool MeasurementSidecarData::Empty() const
{
    return checks.Empty() && tests.empty() && events.empty() && excluded.empty() && others.empty();
}

// Gathers one test's spans in the order they are stored; a test without any gives an ExcludedSpans
// made from an empty list.
ExcludedSpans MeasurementSidecarData::SpansOf(std::int32_t test) const
{
    std::vector<ExcludedSpan> spans;
    for (const ExcludedTestSpan& e : excluded)
        if (e.test == test)
            spans.push_back(e.span);
    return ExcludedSpans(std::move(spans));
}

double TestClock::LocalSecondsOfDay() const
{
    // In whole milliseconds, so that a start on a boundary is on it exactly.
    constexpr std::int64_t kDayMs = 86'400'000;
    // The offset is widened before it is multiplied, as 32 bits would overflow beyond about 2.1
    // million seconds.
    const std::int64_t local = startUnixMs + std::int64_t{utcOffset_s} * 1000;
    // The remainder of a negative time is negative, so a day is added and the remainder taken
    // again. A local time of -1 ms gives -1, then 86399999, hence 86399.999 s; exactly 86400000 ms
    // gives 0, never 86400.
    return static_cast<double>(((local % kDayMs) + kDayMs) % kDayMs) / 1000.0;
}

// Gives a copy of the first clock with that test number, or nullopt if the test has none.
std::optional<TestClock> MeasurementSidecarData::ClockOf(std::int32_t test) const
{
    for (const TestClock& clock : tests)
        if (clock.test == test)
            return clock;
    return std::nullopt;
}

// Joins the text from pieces: the checks' object without its closing brace, then each further
// member with a comma before it, then the brace again. This relies on the checks writing at least
// one member and ending in the brace itself. Empty arrays are left out, and ReadArray accepts
// their absence.
std::string SidecarJson(const MeasurementSidecarData& data)
{
    JsonWriter json;
    WriteMeasurementChecks(json, data.checks);
    std::string text = json.Take();
    text.pop_back();  // the checks' closing brace: the rest follows inside

    std::string members;
    auto add = [&members](const std::string& member) { members += "," + member; };
    // Builds a whole object and cuts off its outer braces: {"tests":[...]} becomes "tests":[...],
    // ready to follow the comma that add puts before it.
    auto arrayOf = [](const char* name, auto&& writeItems) {
        JsonWriter j;
        j.BeginObject().Key(name).BeginArray();
        writeItems(j);
        j.EndArray().EndObject();
        std::string t = j.Take();
        return t.substr(1, t.size() - 2);  // the member alone
    };
    if (!data.tests.empty())
        add(arrayOf("tests", [&](JsonWriter& j) {
            // "start" is there for people to read. ParseSidecar takes the clock from startUnixMs
            // and utcOffset_s alone, so editing "start" by hand changes nothing.
            for (const TestClock& t : data.tests)
                j.BeginObject()
                    .Member("test", t.test)
                    .Member("startUnixMs", static_cast<long long>(t.startUnixMs))
                    .Member("utcOffset_s", t.utcOffset_s)
                    .Member("start", LocalTimeText(t))
                    .EndObject();
        }));
    if (!data.events.empty())
        add(arrayOf("events", [&](JsonWriter& j) {
            for (const MeasurementEvent& e : data.events) {
                j.BeginObject().Member("test", e.test).Member("number", e.number);
                j.Member("trigger", e.trigger).Member("detail", e.detail);
                Number(j.Key("start_s"), e.start_s);
                Number(j.Key("duration_s"), e.duration_s);
                Number(j.Key("maximum"), e.maximum);
                Number(j.Key("LAeq"), e.LAeq);
                j.Member("clip", e.clip);
                Number(j.Key("clipStart_s"), e.clipStart_s);
                Number(j.Key("clipSeconds"), e.clipSeconds);
                j.EndObject();
            }
        }));
    if (!data.excluded.empty())
        add(arrayOf("excluded", [&](JsonWriter& j) {
            for (const ExcludedTestSpan& e : data.excluded) {
                j.BeginObject().Member("test", e.test);
                Number(j.Key("from_s"), e.span.from_s);
                Number(j.Key("to_s"), e.span.to_s);
                j.Member("reason", e.span.reason).EndObject();
            }
        }));
    // This is already JSON text without outer braces, as ParseSidecar left it, and goes in as it
    // stands. Anything else placed in others must have the same form.
    if (!data.others.empty())
        add(data.others);
    return text + members + "}\n";
}

// Gives either the complete data or nullopt; data filled in part before an error is dropped.
std::optional<MeasurementSidecarData> ParseSidecar(const std::string& text, std::string& error)
{
    std::optional<JsonValue> document = JsonValue::ParseObject(text, error);
    if (!document)
        return std::nullopt;
    MeasurementSidecarData data;
    // The checks are parsed from the whole document rather than from one member, because they
    // spread over several top-level names (see kKnownMembers).
    if (document->Find("checks")) {
        std::optional<MeasurementChecks> checks = ParseMeasurementChecks(*document, error);
        if (!checks)
            return std::nullopt;
        data.checks = *checks;
    }
    // The && stops at the first array that fails, so error names that one.
    const bool ok =
        ReadArray(*document, "tests", data.tests, error,
                  [](ItemReader& r, TestClock& t) {
                      r.Whole("test", t.test);
                      // Bounded to 2^53 either way, the range in which a double holds every whole
                      // number exactly; JSON numbers arrive here as doubles.
                      r.Whole("startUnixMs", t.startUnixMs, -(std::int64_t{1} << 53), std::int64_t{1} << 53);
                      r.Whole("utcOffset_s", t.utcOffset_s);
                  }) &&
        ReadArray(*document, "events", data.events, error,
                  [](ItemReader& r, MeasurementEvent& e) {
                      r.Whole("test", e.test);
                      r.Whole("number", e.number);
                      r.Text("trigger", e.trigger);
                      r.Text("detail", e.detail);
                      r.Real("start_s", e.start_s);
                      r.Real("duration_s", e.duration_s);
                      r.Real("maximum", e.maximum);
                      r.Real("LAeq", e.LAeq);
                      r.Text("clip", e.clip);
                      r.Real("clipStart_s", e.clipStart_s);
                      r.Real("clipSeconds", e.clipSeconds);
                  }) &&
        ReadArray(*document, "excluded", data.excluded, error, [](ItemReader& r, ExcludedTestSpan& e) {
            r.Whole("test", e.test);
            r.Real("from_s", e.span.from_s);
            r.Real("to_s", e.span.to_s);
            r.Text("reason", e.span.reason);
        });
    if (!ok)
        return std::nullopt;

    // Collects the members not known here as an object, then strips its braces for SidecarJson to
    // append. With none, "{}" becomes "", which Empty() counts as nothing. Only top-level members
    // are kept this way, not extra ones inside a test, event or span.
    JsonWriter others;
    others.BeginObject();
    for (const auto& [name, value] : document->Members()) {
        bool known = false;
        for (const char* k : kKnownMembers)
            known = known || name == k;
        if (!known)
            WriteValue(others.Key(name), value);
    }
    others.EndObject();
    const std::string o = others.Take();
    data.others = o.substr(1, o.size() - 2);
    return data;
}

// Takes no lock. To change a sidecar use UpdateSidecar, since a change made between this read and
// a later WriteSidecar would be overwritten.
std::optional<MeasurementSidecarData> ReadSidecar(const std::string& measurementPath, std::string& error)
{
    return ReadUnlocked(measurementPath, error);
}

// Replaces the sidecar with exactly this data, or removes it if the data is empty. Members of
// others survive only if the caller brings them along from an earlier read.
bool WriteSidecar(const std::string& measurementPath, const MeasurementSidecarData& data, std::string& error)
{
    std::lock_guard<std::mutex> lock(g_sidecarLock);
    return WriteUnlocked(measurementPath, data, error);
}

// Holds the lock from read to write, so no other change made through these functions can fall
// between. edit runs under that lock and must not call WriteSidecar, UpdateSidecar, RemoveSidecar
// or CarrySidecar, which would lock the same mutex again. Where there is no sidecar, edit starts
// from empty data.
bool UpdateSidecar(const std::string& measurementPath, const std::function<void(MeasurementSidecarData&)>& edit,
                   std::string& error)
{
    std::lock_guard<std::mutex> lock(g_sidecarLock);
    // A damaged sidecar is left as it is: what it holds may still be read by hand.
    std::optional<MeasurementSidecarData> data = ReadUnlocked(measurementPath, error);
    if (!data)
        return false;
    edit(*data);
    return WriteUnlocked(measurementPath, *data, error);
}

bool RemoveSidecar(const std::string& measurementPath, std::string& error)
{
    std::lock_guard<std::mutex> lock(g_sidecarLock);
    return RemoveUnlocked(measurementPath, error);
}

// Gives a bare file name without a folder, built on the sidecar's own name so that the two sort
// together. With a sidecar "a.json", event 7 gives "a-event007.wav"; three digits are the least,
// so 1234 gives "a-event1234.wav".
std::string ClipName(const std::string& measurementPath, std::int32_t event)
{
    const std::string sidecar = measurementsidecar::PathFor(measurementPath);
    const std::size_t slash = sidecar.find_last_of("\\/");
    std::string name = sidecar.substr(slash == std::string::npos ? 0 : slash + 1);
    // Cuts a fixed five characters, so it relies on PathFor ending in ".json".
    name.resize(name.size() - 5);  // ".json"
    char number[16];
    std::snprintf(number, sizeof number, "%03d", static_cast<int>(event));
    return name + "-event" + number + ".wav";
}

// Carries the sidecar and its clips from one measurement to another, renaming the clips after the
// new one. Everything is first staged under ".new" names, then renamed into place, and only then
// are the replaced measurement's leftover clips and, on a move, the old sidecar removed. A damaged
// sidecar gives false even when its text was carried, so that the caller can show the message.
bool CarrySidecar(const std::string& from, const std::string& to, bool move, std::string& error)
{
    std::lock_guard<std::mutex> lock(g_sidecarLock);
    const std::string sidecarTo = measurementsidecar::PathFor(to);
    // With both paths sharing one sidecar there is nothing to carry, and a move would end by
    // removing the very file it had just written.
    if (measurementsidecar::PathFor(from) == sidecarTo)
        return true;
    std::string why;
    std::optional<std::string> text = measurementsidecar::Read(from, why);
    if (!text) {
        if (!why.empty()) {
            error = why;
            return false;
        }
        // `to` is a new measurement: what was beside an old one of that name is not its own.
        return RemoveUnlocked(to, error);
    }
    std::optional<MeasurementSidecarData> data = ParseSidecar(*text, why);
    if (!data) {
        // Nothing of it is lost: the text goes as it is, without the clips it cannot name.
        std::string carried;
        const bool ok = move ? measurementsidecar::MoveBeside(from, to, carried)
                             : measurementsidecar::CopyBeside(from, to, carried);
        error = "The file " + measurementsidecar::PathFor(from) + " beside the measurement is damaged (" + why +
            "); it is " + (ok ? "carried as it is, without its clips." : "left where it is: " + carried);
        return false;
    }
    std::string oldWhy;
    // Must be read before the new sidecar takes its place, as it names the clips to clear away at
    // the end. If it is damaged the carry goes on, and those clips are left alone.
    const std::optional<MeasurementSidecarData> old = ReadUnlocked(to, oldWhy);

    // Staged beside `to` first: until every clip and the sidecar are there,
    // `to`'s own are untouched and `from` is whole again on failure.
    struct Staged {
        std::string source, staged, target;
    };
    std::vector<Staged> staged;
    // Takes back the staging: a move renames each clip to where it came from, while a copy only
    // deletes the duplicates.
    auto undo = [&]() {
        for (const Staged& s : staged) {
            if (move)
                CFile::Rename(s.staged, s.source);
            else
                CFile::Remove(s.staged);
        }
        CFile::Remove(sidecarTo + ".new");
    };
    for (MeasurementEvent& event : data->events) {
        if (event.clip.empty())
            continue;
        const std::string source = FolderOf(from) + event.clip;
        // The event itself is kept; only its clip name is cleared, so that the new sidecar does
        // not point to a file that is not there.
        if (!Exists(source)) {
            event.clip.clear();
            continue;
        }
        const std::string name = ClipName(to, event.number);
        Staged s{source, FolderOf(to) + name + ".new", FolderOf(to) + name};
        std::string failed;
        if (!(move ? CFile::Rename(s.source, s.staged, &failed) : CopyFile(s.source, s.staged, failed))) {
            // This clip is not in staged yet, so undo would miss the partial file that a broken
            // copy leaves.
            CFile::Remove(s.staged);
            undo();
            error = "The clip " + source + " cannot be carried to " + s.target + " (" + failed + ").";
            return false;
        }
        staged.push_back(s);
        // Changed in the data itself, so that the sidecar written after the loop names the clips
        // by their new names.
        event.clip = name;
    }
    if (std::string failed; !WriteText(sidecarTo + ".new", SidecarJson(*data), failed)) {
        undo();
        error = "The file " + sidecarTo + " beside the measurement cannot be written (" + failed + ").";
        return false;
    }

    // The final paths of the new clips. The old measurement's clips may have had the same names,
    // such as event 1 in both; those files now hold the new sound and must not be removed with the
    // old ones. The clips are put in place before the sidecar, so that it does not appear ahead of
    // the files it names.
    std::set<std::string> kept;
    for (const Staged& s : staged) {
        std::string failed;
        if (!CFile::Rename(s.staged, s.target, &failed)) {
            error = "The clip " + s.target + " cannot be put in place (" + failed + ").";
            return false;
        }
        kept.insert(s.target);
    }
    if (std::string failed; !CFile::Rename(sidecarTo + ".new", sidecarTo, &failed)) {
        error = "The file " + sidecarTo + " beside the measurement cannot be written (" + failed + ").";
        return false;
    }
    // The clips of the measurement `to` replaced.
    if (old)
        for (const MeasurementEvent& event : old->events)
            if (const std::string clip = FolderOf(to) + event.clip;
                !event.clip.empty() && kept.count(clip) == 0 && Exists(clip))
                CFile::Remove(clip);
    // The source sidecar goes last, once its replacement is in place. Its clips need no removal,
    // as staging has already renamed them away.
    if (move)
        return measurementsidecar::Remove(from, error);
    return true;
}

// Reads through the standard library instead of CFile and takes no lock. As in ReadSidecar, no
// file gives empty data and a damaged one gives nullopt.
std::optional<MeasurementSidecarData> ReadSidecarBeside(const std::filesystem::path& measurement, std::string& error)
{
    const std::string path = measurementsidecar::PathFor(measurement.string());
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return MeasurementSidecarData{};
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A file that could not be opened leaves the stream failed but not at its end, which is the
    // case caught here. An empty file passes on to ParseSidecar.
    if (!in.good() && !in.eof()) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::string why;
    std::optional<MeasurementSidecarData> data = ParseSidecar(text.str(), why);
    if (!data)
        error = path + ": " + why;
    return data;
}

}  // namespace formats
