/*
 * Loads the sidecar that belongs to a measurement path, telling one that is not there from one
 * that cannot be used.
 */
#include "tools/survey/SidecarBeside.h"

#include "storage/MeasurementSidecar.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace survey {

std::optional<formats::MeasurementSidecarData> SidecarBeside(const std::string& path, std::string& error)
{
    std::error_code ec;
    // With ec passed, a failed status query throws nothing and counts as no sidecar.
    if (path == "-" || !std::filesystem::is_regular_file(path, ec))
        return formats::MeasurementSidecarData{};
    const std::string sidecar = measurementsidecar::PathFor(path);
    if (!std::filesystem::exists(sidecar, ec))
        return formats::MeasurementSidecarData{};
    std::ifstream in(sidecar, std::ios::binary);
    std::stringstream text;
    if (in)
        text << in.rdbuf();
    // Without this check a sidecar that failed to open would reach the parser as empty text.
    if (!in || in.bad()) {
        error = sidecar + ": cannot be read";
        return std::nullopt;
    }
    std::string why;
    std::optional<formats::MeasurementSidecarData> data = formats::ParseSidecar(text.str(), why);
    if (!data)
        error = sidecar + ": " + why;
    return data;
}

}  // namespace survey
