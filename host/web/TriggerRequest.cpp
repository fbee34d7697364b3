/*
 * Turns event triggers into the page's JSON and a JSON body back into triggers. Parse starts from
 * a copy of the current values and lets each member that is present overwrite its own field; the
 * helpers check one member at a time and treat an absent one as success. The result is handed out
 * only when the whole body has passed, so a refused body changes nothing.
 */
#include "host/web/TriggerRequest.h"

#include "formats/JsonValue.h"
#include "formats/JsonWriter.h"

#include <array>

namespace web {

namespace {

using formats::JsonValue;

// The order is that of EventTriggers::Weighting: Json uses the value as an index and Parse casts
// the index back, so "C" stands for 1. kTimes is tied to EventTriggers::Time in the same way.
constexpr std::array<const char*, 3> kWeightings = {"A", "C", "Z"};
constexpr std::array<const char*, 3> kTimes = {"F", "S", "I"};

// Leaves `out` alone when the member is absent, which is how the current value is kept. The dot of
// the path is added here, while Number expects it in `where`.
bool Flag(const JsonValue& object, const char* name, const std::string& where, bool& out, std::string& error)
{
    const JsonValue* v = object.Find(name);
    if (!v)
        return true;
    if (v->type() != JsonValue::Type::Bool) {
        error = "\"" + where + "." + name + "\" must be true or false";
        return false;
    }
    out = v->AsBool();
    return true;
}

// `where` ends in its own dot, or is empty for the members at the top, which gives "level.seconds"
// but plain "pre_s".
bool Number(const JsonValue& object, const char* name, const std::string& where, double& out, std::string& error)
{
    const JsonValue* v = object.Find(name);
    if (!v)
        return true;
    if (v->type() != JsonValue::Type::Number) {
        error = "\"" + where + name + "\" must be a number";
        return false;
    }
    out = v->AsNumber();
    return true;
}

// The object member `name`, or null when absent; false when it is not one
// or holds strangers.
bool Group(const JsonValue& doc, const char* name, std::initializer_list<const char*> members, const JsonValue*& out,
           std::string& error)
{
    out = doc.Find(name);
    if (!out)
        return true;
    if (!out->IsObject()) {
        error = "\"" + std::string(name) + "\" must be an object";
        return false;
    }
    std::string why;
    // A misspelt member is refused here instead of being silently passed over.
    if (!out->OnlyMembers(members, why)) {
        error = "\"" + std::string(name) + "\": " + why;
        return false;
    }
    return true;
}

}  // namespace

std::string TriggerRequest::Json(const EventTriggers& t)
{
    formats::JsonWriter j;
    j.BeginObject().Key("level").BeginObject();
    j.Member("on", t.levelOn).Member("weighting", std::string(kWeightings[t.weighting]));
    j.Member("time", std::string(kTimes[t.time])).Member("level", t.level).Member("seconds", t.seconds);
    j.EndObject().Key("peak").BeginObject().Member("on", t.peakOn).Member("level", t.peak).EndObject();
    j.Key("marker").BeginObject().Member("on", t.markerOn).EndObject();
    j.Member("pre_s", t.pre_s).Member("post_s", t.post_s).EndObject();
    return j.Take();
}

std::optional<EventTriggers> TriggerRequest::Parse(std::string_view body, const EventTriggers& current,
                                                   std::string& error)
{
    std::optional<JsonValue> doc = JsonValue::ParseObject(body, error);
    if (!doc || !doc->OnlyMembers({"level", "peak", "marker", "pre_s", "post_s"}, error))
        return std::nullopt;
    EventTriggers t = current;
    const JsonValue *level = nullptr, *peak = nullptr, *marker = nullptr;
    if (!Group(*doc, "level", {"on", "weighting", "time", "level", "seconds"}, level, error) ||
        !Group(*doc, "peak", {"on", "level"}, peak, error) || !Group(*doc, "marker", {"on"}, marker, error))
        return std::nullopt;
    // For {"level":{"level":90}} only t.level changes; the switch, weighting, time and seconds
    // stay as they are.
    if (level) {
        if (!Flag(*level, "on", "level", t.levelOn, error) || !Number(*level, "level", "level.", t.level, error) ||
            !Number(*level, "seconds", "level.", t.seconds, error))
            return std::nullopt;
        // Asked first, so that an absent weighting keeps its value and never reaches Choice.
        if (level->Find("weighting")) {
            std::optional<std::size_t> w = level->Choice("weighting", kWeightings, error);
            if (!w)
                return std::nullopt;
            t.weighting = static_cast<EventTriggers::Weighting>(*w);
        }
        if (level->Find("time")) {
            std::optional<std::size_t> w = level->Choice("time", kTimes, error);
            if (!w)
                return std::nullopt;
            t.time = static_cast<EventTriggers::Time>(*w);
        }
    }
    if (peak && (!Flag(*peak, "on", "peak", t.peakOn, error) || !Number(*peak, "level", "peak.", t.peak, error)))
        return std::nullopt;
    if (marker && !Flag(*marker, "on", "marker", t.markerOn, error))
        return std::nullopt;
    if (!Number(*doc, "pre_s", "", t.pre_s, error) || !Number(*doc, "post_s", "", t.post_s, error))
        return std::nullopt;
    // Bounds are checked on the merged triggers, so values kept from `current` are judged along
    // with the new ones.
    if (std::string why = t.Problem(); !why.empty()) {
        error = why;
        return std::nullopt;
    }
    return t;
}

}  // namespace web
