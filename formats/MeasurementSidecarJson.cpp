/*
 * Turns a measurement's calibrator checks into JSON and listing text, and reads them back from
 * JSON. The drift and its verdict are computed from the two entries each time they are written or
 * listed. The parser takes only the entries, so the stored "drift", "drifted" and "mostDrift"
 * members have no effect on what is read. The functions that take a measurement path go through
 * the whole sidecar's read and update and touch only its checks.
 */
#include "formats/MeasurementSidecarJson.h"

#include "formats/CalibrationRecordJson.h"
#include "formats/JsonValue.h"
#include "formats/JsonWriter.h"
#include "formats/MeasurementSidecarData.h"

#include <cmath>
#include <cstdio>

namespace formats {

std::optional<double> MeasurementChecks::Drift() const
{
    // An entry can be there and still have no difference, so both are asked before the
    // dereferences below.
    if (!before || !after || !before->Difference() || !after->Difference())
        return std::nullopt;
    // The sign tells the direction: +0.10 dB before and -0.52 dB after give -0.62.
    return *after->Difference() - *before->Difference();
}

bool MeasurementChecks::Drifted() const
{
    const std::optional<double> drift = Drift();
    // The 1e-9 lets a drift of 0.5 dB pass when the subtraction leaves it a hair above. An unknown
    // drift counts as not drifted.
    return drift && std::fabs(*drift) > kMostDrift + 1e-9;
}

std::string MeasurementChecksJson(const MeasurementChecks& checks)
{
    JsonWriter json;
    WriteMeasurementChecks(json, checks);
    return json.Take() + "\n";
}

std::string WithCalibratorChecks(std::string measurementJson, const MeasurementChecks& checks)
{
    const std::size_t close = measurementJson.rfind('}');
    if (close == std::string::npos)
        return measurementJson;
    JsonWriter json;
    WriteMeasurementChecks(json, checks);
    // When nothing but spaces and newlines stands between the opening brace and the last closing
    // one, the object has no members and the new one takes no comma: "{}" gets none, {"a":1} gets
    // one.
    const bool empty = measurementJson.find_last_not_of(" \n", close - 1) == measurementJson.find('{');
    measurementJson.insert(close, std::string(empty ? "" : ",") + "\"calibratorChecks\":" + json.Text());
    return measurementJson;
}

std::string MeasurementChecksListing(const MeasurementChecks& checks)
{
    std::string t;
    char line[160];
    for (auto [name, check] : {std::pair{"before", &checks.before}, std::pair{"after", &checks.after}}) {
        if (!*check)
            continue;
        const CalibrationEntry& e = **check;
        // A missing reading or difference is printed as nan, so the check keeps its line.
        std::snprintf(line, sizeof line,
                      "calibrator check %-6s %s  %s  calibrator %.1f dB  reading %.2f dB  %+.2f dB\n", name,
                      UtcTimeText(e.time).c_str(), e.inputName.c_str(), e.calibratorDb, e.readingDb.value_or(NAN),
                      e.Difference().value_or(NAN));
        t += line;
    }
    if (const std::optional<double> drift = checks.Drift()) {
        // The limit is spelled out in this text, so it has to change together with kMostDrift.
        std::snprintf(line, sizeof line, "calibrator drift %+.2f dB%s\n", *drift,
                      checks.Drifted() ? ": more than 0.5 dB, not to be trusted" : "");
        t += line;
    }
    return t;
}

void WriteMeasurementChecks(JsonWriter& json, const MeasurementChecks& checks)
{
    json.BeginObject().Key("checks").BeginObject();
    if (checks.before)
        WriteCalibrationEntry(json.Key("before"), *checks.before);
    if (checks.after)
        WriteCalibrationEntry(json.Key("after"), *checks.after);
    json.EndObject();
    if (const std::optional<double> drift = checks.Drift()) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", *drift);
        json.Key("drift").Raw(text);
    }
    json.Member("drifted", checks.Drifted()).Member("mostDrift", MeasurementChecks::kMostDrift);
    json.EndObject();
}

std::optional<MeasurementChecks> ParseMeasurementChecks(const std::string& text, std::string& error)
{
    std::optional<JsonValue> value = JsonValue::ParseObject(text, error);
    if (!value)
        return std::nullopt;
    return ParseMeasurementChecks(*value, error);
}

std::optional<MeasurementChecks> ParseMeasurementChecks(const JsonValue& document, std::string& error)
{
    const JsonValue* checks = document.Find("checks");
    if (!checks || !checks->IsObject()) {
        error = "no checks";
        return std::nullopt;
    }
    MeasurementChecks read;
    for (auto [name, slot] : {std::pair{"before", &read.before}, std::pair{"after", &read.after}}) {
        // An absent check leaves its slot empty and is no error. One that is there but does not
        // parse fails the whole read, and the error says which of the two it was.
        if (const JsonValue* entry = checks->Find(name)) {
            *slot = ParseCalibrationEntry(*entry, error);
            if (!*slot) {
                error = std::string("the check ") + name + ": " + error;
                return std::nullopt;
            }
        }
    }
    return read;
}

bool WriteMeasurementChecks(const std::string& measurementPath, const MeasurementChecks& checks, std::string& error)
{
    return UpdateSidecar(
        measurementPath, [&checks](MeasurementSidecarData& data) { data.checks = checks; }, error);
}

std::optional<MeasurementChecks> ReadMeasurementChecks(const std::string& measurementPath, std::string& error)
{
    std::optional<MeasurementSidecarData> data = ReadSidecar(measurementPath, error);
    if (!data)
        return std::nullopt;
    return data->checks;
}

}  // namespace formats
