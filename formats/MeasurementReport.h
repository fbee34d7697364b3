#pragma once

#include "analysis/DosimeterRule.h"
#include "formats/MeasurementSidecarData.h"
#include "storage/MeasurementItemReader.h"
#include "storage/PersistedSettings.h"
#include "storage/SettingsFile.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct MeasurementFile;

// A measurement's report: one HTML file that needs nothing else (its style
// and charts inline, no script, no link out), for reading, archiving and
// printing. Each part is a <section> with an id and a heading, its figures
// in tables with header cells:
//   overview, checks, settings, then for each test test-N holding
//   test-N-figures, test-N-history, test-N-spectrum, test-N-periods,
//   test-N-dosimeters, test-N-events, test-N-markers, test-N-excluded.
namespace formats {

// The instrument's settings as a settings file holds them.
struct InstrumentSettings {
    std::string source;  // where they were read, as the report names it
    PersistedSettings settings;
    settingsfile::ReadReport read;
};

struct ReportOptions {
    std::string name;       // the measurement as the report names it ("Site 1.tvk")
    double period_s = 900;  // of the periodic table
    int historyColumns = 800;
    // Every dosimeter of the report, in order (ReportDosimeters).
    std::vector<DosimeterRule> dosimeters = ReportDosimeters({});
    std::string dosimetersSource;  // where the chosen rules came from; "" for the defaults
    std::optional<InstrumentSettings> settings;
    std::string settingsUnknown;  // why there are none, when so
    std::string madeAt;           // when the report was made, as shown; "" leaves it out

    // The meter's own rule at its defaults (85 dB, threshold 80, 5 dB,
    // over the intervals' Leq), then the chosen ones (those of a
    // dosimeters file; OSHA PEL, NIOSH and ISO when none are given), as
    // tvkdump --exposure counts them.
    static std::vector<DosimeterRule> ReportDosimeters(const std::vector<DosimeterRule>& chosen);
};

// The report made as a file is read, item by item: each test's intervals
// go into its figures as they come, so that a week of intervals costs a
// few bytes each (the history's) rather than the whole file.
class MeasurementReport {
public:
    MeasurementReport(MeasurementSidecarData sidecar, ReportOptions options);
    ~MeasurementReport();
    MeasurementReport(const MeasurementReport&) = delete;
    MeasurementReport& operator=(const MeasurementReport&) = delete;

    void Add(const MeasurementItemReader::Item& item);
    // The page, once every item is in; once only.
    std::string Page();

    struct Test;

private:
    MeasurementSidecarData m_sidecar;
    ReportOptions m_options;
    std::vector<std::unique_ptr<Test>> m_tests;
    std::size_t m_fileMarkers = 0;
    bool m_ended = false;
};

// The same from a file read whole.
std::string MeasurementReportHtml(const MeasurementFile& file, const MeasurementSidecarData& sidecar,
                                  const ReportOptions& options);

}  // namespace formats
