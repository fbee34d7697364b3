/*
 * Turns one MQTT message into the parameters of its insert, or into a reason for refusing it. The
 * topic gives the meter and the kind, the payload must name the same meter, and the kind then
 * decides which members are read and in which order. A Reader fetches the members and remembers
 * the first failure, so values can be pushed in a row and checked once; no row may be returned
 * before its Ok has been asked.
 */
#include "tools/collect/FleetRow.h"

#include "formats/JsonValue.h"

#include <cmath>
#include <cstdio>

namespace collect {

namespace {

using formats::JsonValue;

// Above this a double no longer tells neighbouring whole numbers apart: 9007199254740993 would be
// read as 9007199254740992.
constexpr double kMaxExact = 9007199254740992.0;  // 2^53

// The order is that of $9 to $26 in the interval insert; a level moved here would land in another
// column without any error.
const char* const kLevels[] = {"LAF",    "LAS",    "LAI",   "LAeq",   "LAeqs",         "LCeq",
                               "LCeqs",  "LZeq",   "LZeqs", "LCpeak", "LZpeak",        "LAFmax",
                               "LASmax", "LAFmin", "Lavg",  "dose",   "projectedDose", "exposure"};
const char* const kBands[] = {"bandFast", "bandSlow", "bandEq", "bandEqs"};
constexpr int kBandCount = 9;

// Nine significant digits bring a 32-bit float back exactly, and the level and band columns are of
// type real.
std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// Written without an exponent, so a million is 1000000 and not 1e+06. Whole checks the bound of
// 2^53 first, which keeps the text to sixteen digits and within the buffer.
std::string Integer(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", v);
    return text;
}

// Holds references to the object and the caller's error string, so both must outlive it.
class Reader {
public:
    Reader(const JsonValue& object, std::string& error) : m_object(object), m_error(error) {}

    bool Ok() const { return m_ok; }
    bool Fail(const std::string& why)
    {
        // Only the first failure sets the message; later ones would hide the cause.
        if (m_ok)
            m_error = why;
        m_ok = false;
        return false;
    }
    const JsonValue* Get(const char* name, JsonValue::Type type, bool nullable = false)
    {
        const JsonValue* v = m_object.Find(name);
        if (!v) {
            Fail(std::string("has no \"") + name + "\"");
            return nullptr;
        }
        // A nullable member may be null but not absent. The null value itself is returned, so the
        // caller must look at its type before reading a number.
        if (nullable && v->type() == JsonValue::Type::Null)
            return v;
        if (v->type() != type) {
            Fail(std::string("\"") + name + "\" is " + JsonValue::TypeName(v->type()) + ", not " +
                 JsonValue::TypeName(type));
            return nullptr;
        }
        return v;
    }
    // A whole number from low up to 2^53.
    std::optional<std::string> Whole(const char* name, double low)
    {
        const JsonValue* v = Get(name, JsonValue::Type::Number);
        if (!v)
            return std::nullopt;
        double n = v->AsNumber();
        if (n != std::floor(n) || n < low || n > kMaxExact) {
            Fail(std::string("\"") + name + "\" must be a whole number from " + Integer(low));
            return std::nullopt;
        }
        return Integer(n);
    }
    // Nothing comes back both for a null, which is stored as NULL, and for a failure; only Ok
    // tells the two apart.
    std::optional<std::string> Level(const char* name)
    {
        const JsonValue* v = Get(name, JsonValue::Type::Number, true);
        if (!v || v->type() == JsonValue::Type::Null)
            return std::nullopt;
        return Number(v->AsNumber());
    }
    std::optional<std::string> Text(const char* name)
    {
        const JsonValue* v = Get(name, JsonValue::Type::String);
        return v ? std::optional<std::string>(v->AsString()) : std::nullopt;
    }
    std::optional<std::string> Flag(const char* name)
    {
        const JsonValue* v = Get(name, JsonValue::Type::Bool);
        return v ? std::optional<std::string>(v->AsBool() ? "true" : "false") : std::nullopt;
    }
    // A band array as a PostgreSQL array literal of numbers we wrote.
    std::optional<std::string> Bands(const char* name)
    {
        const JsonValue* v = Get(name, JsonValue::Type::Array);
        if (!v)
            return std::nullopt;
        if (v->Items().size() != kBandCount) {
            Fail(std::string("\"") + name + "\" must hold 9 bands");
            return std::nullopt;
        }
        std::string out = "{";
        for (const JsonValue& b : v->Items()) {
            // More than the opening brace means an element came before, so nine bands starting
            // with 1.5 and null begin {1.5,NULL, and so on. Single bands may be null, the array
            // itself may not.
            if (out.size() > 1)
                out += ",";
            if (b.type() == JsonValue::Type::Null)
                out += "NULL";
            else if (b.type() == JsonValue::Type::Number)
                out += Number(b.AsNumber());
            else {
                Fail(std::string("\"") + name + "\" holds " + JsonValue::TypeName(b.type()));
                return std::nullopt;
            }
        }
        return out + "}";
    }

private:
    const JsonValue& m_object;
    std::string& m_error;
    bool m_ok = true;
};

}  // namespace

std::optional<FleetRow> DecodeFleetMessage(const std::string& prefix, const std::string& topic,
                                           const std::string& payload, std::string& error)
{
    // The slash is part of the comparison, so the prefix site does not take topics of site2. A
    // match also means the topic is long enough for the substr below.
    if (topic.compare(0, prefix.size() + 1, prefix + "/") != 0) {
        error = "is outside the prefix";
        return std::nullopt;
    }
    std::string rest = topic.substr(prefix.size() + 1);
    auto slash = rest.find('/');
    // Exactly one slash may remain, with a meter before it: m1/event passes, while event, /event
    // and m1/event/x are refused. An empty or unknown kind is caught by the last branch below.
    if (slash == std::string::npos || slash == 0 || rest.find('/', slash + 1) != std::string::npos) {
        error = "is no PREFIX/METER/KIND topic";
        return std::nullopt;
    }
    FleetRow row;
    row.meter = rest.substr(0, slash);
    std::string kind = rest.substr(slash + 1);
    auto json = JsonValue::ParseObject(payload, error);
    if (!json) {
        error = "is no JSON object: " + error;
        return std::nullopt;
    }
    Reader r(*json, error);
    auto meter = r.Text("meter");
    if (!r.Ok())
        return std::nullopt;
    // The payload may not speak for another meter, since the name goes into the key of every
    // table.
    if (*meter != row.meter) {
        error = "names meter \"" + *meter + "\" on the topic of " + row.meter;
        return std::nullopt;
    }
    auto& p = row.params;
    auto push = [&p](std::optional<std::string> v) { p.push_back(std::move(v)); };
    // A will is laid down with the broker when the meter connects, so it cannot carry a current
    // sequence number; a missing seq is what tells it from an ordinary state.
    bool isWill = kind == "state" && !json->Find("seq");
    if (isWill) {
        row.kind = FleetRow::Kind::Will;
        if (!json->OnlyMembers({"meter", "test", "interval", "status"}, error))
            return std::nullopt;
        // The will's insert numbers its parameters differently: meter, test, interval, status,
        // with neither seq nor time.
        push(row.meter);
        push(r.Whole("test", 0));
        push(r.Whole("interval", 0));
        push(r.Text("status"));
        return r.Ok() ? std::optional<FleetRow>(std::move(row)) : std::nullopt;
    }
    // These five fill $1 to $5 of the other four inserts; each branch below goes on from $6.
    push(row.meter);
    push(r.Whole("seq", 1));
    push(r.Whole("test", 0));
    push(r.Whole("interval", 0));
    push(r.Whole("time", 0));
    if (!r.Ok())
        return std::nullopt;
    if (kind == "interval") {
        row.kind = FleetRow::Kind::Interval;
        if (!json->OnlyMembers({"meter",         "seq",      "test",     "interval", "time",   "intervals",
                                "under",         "over",     "LAF",      "LAS",      "LAI",    "LAeq",
                                "LAeqs",         "LCeq",     "LCeqs",    "LZeq",     "LZeqs",  "LCpeak",
                                "LZpeak",        "LAFmax",   "LASmax",   "LAFmin",   "Lavg",   "dose",
                                "projectedDose", "exposure", "bandFast", "bandSlow", "bandEq", "bandEqs"},
                               error))
            return std::nullopt;
        // With meter and seq first, p[2] is the test and p[3] the interval.
        if (p[2] == "0" || p[3] == "0") {
            error = "is an interval of test or interval 0";
            return std::nullopt;
        }
        push(r.Whole("intervals", 1));
        push(r.Flag("under"));
        push(r.Flag("over"));
        for (const char* level : kLevels) {
            auto v = r.Level(level);
            if (!r.Ok())
                return std::nullopt;
            push(v);
        }
        for (const char* bands : kBands)
            push(r.Bands(bands));
    } else if (kind == "event") {
        row.kind = FleetRow::Kind::Event;
        if (!json->OnlyMembers({"meter", "seq", "test", "interval", "time", "kind", "detail"}, error))
            return std::nullopt;
        push(r.Text("kind"));
        push(r.Text("detail"));
    } else if (kind == "calibration") {
        row.kind = FleetRow::Kind::Calibration;
        if (!json->OnlyMembers({"meter", "seq", "test", "interval", "time", "input", "constant"}, error))
            return std::nullopt;
        push(r.Whole("input", 0));
        // The constant may be null, and its column allows that.
        push(r.Level("constant"));
    } else if (kind == "state") {
        row.kind = FleetRow::Kind::State;
        if (!json->OnlyMembers({"meter", "seq", "test", "interval", "time", "status", "running", "jacket"}, error))
            return std::nullopt;
        push(r.Text("status"));
        push(r.Flag("running"));
        push(r.Flag("jacket"));
    } else {
        error = "names no kind a meter sends (interval, event, calibration, state)";
        return std::nullopt;
    }
    // A failed read has pushed an empty value that would pass for NULL, so the row is given out
    // only if no read failed.
    if (!r.Ok())
        return std::nullopt;
    return row;
}

}  // namespace collect
