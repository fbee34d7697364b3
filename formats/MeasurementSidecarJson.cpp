#include "formats/MeasurementSidecarJson.h"

#include "formats/CalibrationRecordJson.h"
#include "formats/JsonValue.h"
#include "formats/JsonWriter.h"
#include "storage/MeasurementSidecar.h"

#include <cmath>
#include <cstdio>

namespace formats {

std::optional<double> MeasurementChecks::Drift() const
{
    if (!before || !after || !before->Difference() || !after->Difference())
        return std::nullopt;
    return *after->Difference() - *before->Difference();
}

bool MeasurementChecks::Drifted() const
{
    const std::optional<double> drift = Drift();
    return drift && std::fabs(*drift) > kMostDrift + 1e-9;
}

std::string MeasurementChecksJson(const MeasurementChecks& checks)
{
    JsonWriter json;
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
    json.Member("drifted", checks.Drifted());
    return json.EndObject().Take() + "\n";
}

std::optional<MeasurementChecks> ParseMeasurementChecks(const std::string& text, std::string& error)
{
    std::optional<JsonValue> value = JsonValue::ParseObject(text, error);
    if (!value)
        return std::nullopt;
    const JsonValue* checks = value->Find("checks");
    if (!checks || !checks->IsObject()) {
        error = "no checks";
        return std::nullopt;
    }
    MeasurementChecks read;
    for (auto [name, slot] : {std::pair{"before", &read.before}, std::pair{"after", &read.after}}) {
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
    if (checks.Empty())
        return measurementsidecar::Remove(measurementPath, error);
    return measurementsidecar::Write(measurementPath, MeasurementChecksJson(checks), error);
}

std::optional<MeasurementChecks> ReadMeasurementChecks(const std::string& measurementPath, std::string& error)
{
    std::string why;
    std::optional<std::string> text = measurementsidecar::Read(measurementPath, why);
    if (!text) {
        if (why.empty())
            return MeasurementChecks{};
        error = why;
        return std::nullopt;
    }
    std::optional<MeasurementChecks> checks = ParseMeasurementChecks(*text, why);
    if (!checks)
        error = measurementsidecar::PathFor(measurementPath) + ": " + why;
    return checks;
}

}  // namespace formats
