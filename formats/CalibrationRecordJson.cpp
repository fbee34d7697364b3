/*
 * Turns calibration entries into JSON objects and back, and keeps them as lines of a device's
 * record. On the way out, WriteCalibrationEntry renders an entry, CalibrationEntryLine takes its
 * text and calibrationrecord::AppendLine stores it. On the way in, each line from
 * calibrationrecord::ReadLines is parsed as JSON and then checked by ParseCalibrationEntry. Writer
 * and parser share the member names and the UTC time format, so both must change together.
 */
#include "formats/CalibrationRecordJson.h"

#include "formats/JsonValue.h"
#include "formats/JsonWriter.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace formats {

namespace {

// Levels and constants to the thousandth of a decibel: what a meter can tell.
std::string Db(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// An absent optional member leaves error untouched, while a member of the wrong type sets it even
// when optional. Callers of optional members must therefore look at error, not just at the empty
// result.
std::optional<double> Number(const JsonValue& object, const char* name, bool required, std::string& error)
{
    const JsonValue* v = object.Find(name);
    if (!v) {
        if (required)
            error = std::string("no ") + name;
        return std::nullopt;
    }
    if (v->type() != JsonValue::Type::Number) {
        error = std::string(name) + " is no number";
        return std::nullopt;
    }
    return v->AsNumber();
}

}  // namespace

std::string UtcTimeText(std::int64_t seconds)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::optional<std::int64_t> ParseUtcTime(std::string_view text)
{
    std::tm utc{};
    int consumed = 0;
    std::string copy(text);
    // %n does not count among the six conversions, and without the Z it is not reached and
    // consumed stays 0. Comparing consumed with the length thus refuses both a missing Z and
    // trailing text.
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ%n", &utc.tm_year, &utc.tm_mon, &utc.tm_mday, &utc.tm_hour,
                    &utc.tm_min, &utc.tm_sec, &consumed) != 6 ||
        consumed != static_cast<int>(copy.size()))
        return std::nullopt;
    // tm counts years from 1900 and months from 0, so 2027-01 becomes 127 and 0. timegm reads the
    // fields as UTC, whatever the local time zone.
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    return static_cast<std::int64_t>(timegm(&utc));
}

void WriteCalibrationEntry(JsonWriter& json, const CalibrationEntry& e)
{
    json.BeginObject();
    json.Member("time", UtcTimeText(e.time));
    json.Member("kind", e.kind == CalibrationEntry::Kind::check ? "check" : "calibration");
    json.Member("input", e.input).Member("inputName", e.inputName);
    json.Key("calibrator").Raw(Db(e.calibratorDb));
    // JSON has no NaN or infinity, so such a reading is left out like an unknown one, and the
    // difference goes with it.
    if (e.readingDb && std::isfinite(*e.readingDb)) {
        json.Key("reading").Raw(Db(*e.readingDb));
        json.Key("difference").Raw(Db(*e.Difference()));
    }
    json.Key("constantBefore").Raw(Db(e.constantBefore));
    json.Key("constantAfter").Raw(Db(e.constantAfter));
    if (e.backgroundDb && std::isfinite(*e.backgroundDb))
        json.Key("background").Raw(Db(*e.backgroundDb));
    json.EndObject();
}

std::string CalibrationEntryLine(const CalibrationEntry& entry)
{
    JsonWriter json;
    WriteCalibrationEntry(json, entry);
    return json.Take();
}

std::optional<CalibrationEntry> ParseCalibrationEntry(const JsonValue& v, std::string& error)
{
    if (!v.IsObject()) {
        error = "an entry is no object";
        return std::nullopt;
    }
    CalibrationEntry e;
    static constexpr const char* kKinds[] = {"calibration", "check"};
    // The result is an index into kKinds, so the comparison with 1 below holds only while "check"
    // stays second.
    const std::optional<std::size_t> kind = v.Choice("kind", kKinds, error);
    if (!kind)
        return std::nullopt;
    e.kind = *kind == 1 ? CalibrationEntry::Kind::check : CalibrationEntry::Kind::calibration;
    const JsonValue* time = v.Find("time");
    std::optional<std::int64_t> seconds;
    if (time && time->type() == JsonValue::Type::String)
        seconds = ParseUtcTime(time->AsString());
    if (!seconds) {
        error = "no time";
        return std::nullopt;
    }
    e.time = *seconds;
    // All four are read before the test, so when several fail, error names the last of them.
    const std::optional<double> input = Number(v, "input", true, error);
    const std::optional<double> calibrator = Number(v, "calibrator", true, error);
    const std::optional<double> before = Number(v, "constantBefore", true, error);
    const std::optional<double> after = Number(v, "constantAfter", true, error);
    if (!input || !calibrator || !before || !after)
        return std::nullopt;
    // The range is checked before the cast to int; the comparison with floor refuses a fraction
    // such as 2.5.
    if (*input < 0 || *input > 7 || *input != std::floor(*input)) {
        error = "no such input";
        return std::nullopt;
    }
    e.input = static_cast<int>(*input);
    if (const JsonValue* name = v.Find("inputName"); name && name->type() == JsonValue::Type::String)
        e.inputName = name->AsString();
    e.calibratorDb = *calibrator;
    e.constantBefore = *before;
    e.constantAfter = *after;
    // Starts empty whatever error already holds, so text in it afterwards means that reading or
    // background is present but no number.
    std::string optional;
    e.readingDb = Number(v, "reading", false, optional);
    e.backgroundDb = Number(v, "background", false, optional);
    if (!optional.empty()) {
        error = optional;
        return std::nullopt;
    }
    return e;
}

bool AppendCalibrationEntry(const std::string& devicePath, const CalibrationEntry& entry, std::string& error)
{
    return calibrationrecord::AppendLine(devicePath, CalibrationEntryLine(entry), error);
}

std::optional<CalibrationRecordRead> ReadCalibrationRecord(const std::string& devicePath, std::string& error)
{
    std::optional<std::vector<std::string>> lines = calibrationrecord::ReadLines(devicePath, error);
    if (!lines)
        return std::nullopt;
    CalibrationRecordRead read;
    for (const std::string& line : *lines) {
        std::string why;
        std::optional<JsonValue> value = JsonValue::Parse(line, why);
        // The reason in why is dropped here: a bad line only raises skipped, and the lines after
        // it are still read.
        std::optional<CalibrationEntry> entry = value ? ParseCalibrationEntry(*value, why) : std::nullopt;
        if (entry)
            read.entries.push_back(std::move(*entry));
        else
            ++read.skipped;
    }
    return read;
}

}  // namespace formats
