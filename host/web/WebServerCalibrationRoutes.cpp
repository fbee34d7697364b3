/*
 * Serves two calibration routes: running a check, and reading what earlier checks left behind. A
 * check goes from the JSON body through ParseCheck to the calibration port, and the entry that
 * comes back is written by the same writer as the stored entries, so a page can treat both alike.
 * The read route works without a calibration port: it joins the stored record with the checks kept
 * beside the meter's current data file.
 */
#include "formats/CalibrationRecordJson.h"
#include "formats/JsonValue.h"
#include "formats/JsonWriter.h"
#include "formats/MeasurementSidecarJson.h"
#include "host/web/WebServerImpl.h"

#include <array>

namespace web {

namespace {

// The index found here is cast straight to CalibrationCheckRequest::Role, so the order must match
// that enum's values: "after" gives 2.
constexpr std::array<const char*, 3> kRoles = {"none", "before", "after"};

std::optional<CalibrationCheckRequest> ParseCheck(const std::string& body, std::string& error)
{
    std::optional<formats::JsonValue> v = formats::JsonValue::ParseObject(body, error);
    if (!v || !v->OnlyMembers({"calibrator", "background", "role"}, error))
        return std::nullopt;
    CalibrationCheckRequest r;
    const formats::JsonValue* calibrator = v->Find("calibrator");
    if (!calibrator || calibrator->type() != formats::JsonValue::Type::Number) {
        error = "calibrator: the calibrator's level in dB is needed";
        return std::nullopt;
    }
    r.calibratorDb = calibrator->AsNumber();
    // A missing background and an explicit null mean the same: backgroundDb stays as constructed.
    if (const formats::JsonValue* background = v->Find("background");
        background && background->type() != formats::JsonValue::Type::Null) {
        if (background->type() != formats::JsonValue::Type::Number) {
            error = "background: a level in dB, or null";
            return std::nullopt;
        }
        r.backgroundDb = background->AsNumber();
    }
    if (v->Find("role")) {
        std::optional<std::size_t> role = v->Choice("role", kRoles, error);
        if (!role)
            return std::nullopt;
        r.role = static_cast<CalibrationCheckRequest::Role>(*role);
    }
    return r;
}

}  // namespace

WebReply WebServer::Impl::CalibrationCheck(const Exchange& ex)
{
    std::string error;
    std::optional<CalibrationCheckRequest> r = ParseCheck(ex.body, error);
    if (!r)
        return Fail(400, error);
    if (!m_ports.calibration)
        return Fail(503, "no meter to check");
    // A refusal by the port is 409, not 400: the body was well formed, but the check did not go
    // through.
    std::optional<CalibrationEntry> entry = m_ports.calibration->Check(*r, error);
    if (!entry)
        return Fail(409, error);
    formats::JsonWriter j;
    formats::WriteCalibrationEntry(j, *entry);
    return WebReply::Json(j.Take());
}

// The record, and the checks kept so far with the measurement in the making.
WebReply WebServer::Impl::Calibration() const
{
    std::string error;
    std::optional<formats::CalibrationRecordRead> record =
        formats::ReadCalibrationRecord(calibrationrecord::kPath, error);
    if (!record)
        return Fail(500, error);
    formats::JsonWriter j;
    // Tells the page whether a check can be asked for; where this is false, CalibrationCheck
    // answers 503.
    j.BeginObject().Member("checks", m_ports.calibration != nullptr);
    j.Key("record").BeginArray();
    for (const CalibrationEntry& e : record->entries)
        formats::WriteCalibrationEntry(j, e);
    j.EndArray().Member("skipped", record->skipped);
    const std::string working = m_ports.meter ? m_ports.meter->Read().dataFile : "";
    j.Key("measurement");
    std::string why;
    // No data file and a failed read both end as null; the reason in why is dropped, so the record
    // still reaches the page.
    std::optional<formats::MeasurementChecks> checks =
        working.empty() ? std::nullopt : formats::ReadMeasurementChecks(working, why);
    if (checks)
        formats::WriteMeasurementChecks(j, *checks);
    else
        j.Null();
    return WebReply::Json(j.EndObject().Take());
}

}  // namespace web
