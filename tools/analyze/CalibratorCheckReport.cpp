/*
 * Measures a calibrator recording through CalibratorReading, applies the constant in use and
 * reports how far the result lies from the calibrator's stated level. Make does the checking and
 * fills the report; ToText and ToJson only format what it stored.
 */
#include "tools/analyze/CalibratorCheckReport.h"

#include "analysis/CalibratorRule.h"
#include "formats/JsonWriter.h"
#include "tools/analyze/CalibratorReading.h"

#include <cstdio>

std::optional<CalibratorCheckReport> CalibratorCheckReport::Make(const std::string& file, float calibratorDb,
                                                                 const RunSettings& settings, std::string& error)
{
    // Tested first, so that a level no calibrator gives is refused before the recording is opened.
    if (std::string why; !calibratorrule::IsCalibratorLevel(calibratorDb, why)) {
        error = "--check-against: " + why;
        return std::nullopt;
    }
    std::optional<CalibratorReading> reading = CalibratorReading::Measure(file, calibratorDb, settings.channel, error);
    if (!reading)
        return std::nullopt;
    CalibratorCheckReport r;
    r.file = file == "-" ? "standard input" : file;
    // This limit is tighter than the one Measure uses to find the steady part, so a reading it
    // accepts can still be refused here. A spread equal to the limit passes.
    if (reading->spread > calibratorrule::kMostSpread + 1e-6f) {
        char text[200];
        std::snprintf(text, sizeof text,
                      ": the calibrator's reading is unsteady: the intervals of its steady part spread %.2f dB, "
                      "more than %.1f dB",
                      static_cast<double>(reading->spread), calibratorrule::kMostSpread);
        error = "calibrator recording " + r.file + text;
        return std::nullopt;
    }
    r.calibratorDb = calibratorDb;
    // steadyLeq is measured with a constant of 0, so the constant is added here. A steadyLeq of
    // 70.2 with a constant of 24.0 reads 94.2, which is +0.2 against a 94 dB calibrator.
    r.reading = reading->steadyLeq + settings.calibration;
    r.difference = r.reading - calibratorDb;
    r.spread = reading->spread;
    r.steadyIntervals = reading->steadyIntervals;
    r.settings = settings;
    return r;
}

std::string CalibratorCheckReport::ToText() const
{
    char text[256];
    // Intervals last a tenth of a second, so 25 of them print as 2.5 s. The JSON gives the bare
    // count instead.
    std::snprintf(text, sizeof text,
                  "check against %s: the %.1f dB calibrator reads %.2f dB, %+.2f dB (steady %.1f s, spread %.2f dB)\n",
                  formats::JsonWriter::Quoted(file).c_str(), static_cast<double>(calibratorDb),
                  static_cast<double>(reading), static_cast<double>(difference), steadyIntervals / 10.0,
                  static_cast<double>(spread));
    return text + ("constant " + settings.CalibrationText() + "\n");
}

std::string CalibratorCheckReport::ToJson() const
{
    formats::JsonWriter j;
    j.BeginObject()
        .Member("kind", "check")
        .Member("file", file)
        .Member("calibrator", calibratorDb)
        .Member("reading", reading)
        .Member("difference", difference)
        .Member("spread", spread)
        .Member("steadyIntervals", steadyIntervals)
        .Member("cal", settings.calibration)
        .Member("calSource", settings.CalSourceName())
        .Member("channel", settings.channel);
    return j.EndObject().Take() + "\n";
}
