/*
 * Builds the CSV table of intervals, with one header and one row form for an analysis and another
 * for a measurement file. Both share IntervalColumns and LevelValues for the columns in common,
 * and the header functions must name those columns in the same order and number.
 * MeasurementCsvRows holds back the newest measurement row until the next interval, the next test
 * or the end, because its markers arrive after it.
 */
#include "formats/IntervalCsv.h"

#include "analysis/IntervalMaxima.h"
#include "analysis/IntervalRecord.h"
#include "formats/NumberText.h"

namespace formats {
namespace {

// Must keep the order in which AppendGroup writes the fields; otherwise values land under the
// wrong names.
const char* const kGroupFields[] = {"pk", "I", "F", "S", "eq", "eqs", "pks"};
const char kWeightings[] = {'A', 'C', 'Z'};
// Same order as the arrays in LevelValues.
const char* const kBandArrays[] = {"bandFast", "bandSlow", "bandEq", "bandEqs"};
const char kMaximaHeader[] = ",LAFmax,LASmax,LAFmin,LCpeak,LZpeak";
// One comma for each of the five names in kMaximaHeader, so the marker column stays in line.
const char kNoMaxima[] = ",,,,,";

// Leaves a comma after its last value, so the next column can follow directly.
void AppendGroup(std::string& out, const LevelGroup& g)
{
    for (float v : {g.pk, g.I, g.F, g.S, g.eq, g.eqs, g.pks}) {
        AppendGeneral(out, v, kFloatDigits);
        out += ',';
    }
}

std::string IntervalColumns(std::int64_t interval, const std::string& under, const std::string& over,
                            const IntervalRecord& r)
{
    return std::to_string(interval) + "," + Tenths(interval) + "," + under + "," + over + "," + LevelValues(r);
}

}  // namespace

std::string FormatFloat(float v) { return General(v, kFloatDigits); }

std::string Tenths(std::int64_t intervals)
{
    std::string sign = intervals < 0 ? "-" : "";
    // Negating in unsigned arithmetic also works for the lowest int64, whose positive counterpart
    // does not fit in int64. With the sign kept apart, -5 gives "-0.5" and 123 gives "12.3".
    std::uint64_t n = intervals < 0 ? 0 - static_cast<std::uint64_t>(intervals) : static_cast<std::uint64_t>(intervals);
    return sign + std::to_string(n / 10) + "." + std::to_string(n % 10);
}

std::string LevelHeader()
{
    std::string h;
    for (char w : kWeightings)
        for (const char* f : kGroupFields)
            h += std::string("L") + w + f + ",";
    h += "Lavg,dose,projectedDose,exposure";
    for (const char* array : kBandArrays)
        for (int k = 0; k < kBandCount; ++k)
            h += std::string(",") + array + "_" + BandLabel(k);
    return h;
}

std::string LevelValues(const IntervalRecord& r)
{
    std::string out;
    out.reserve(1024);
    AppendGroup(out, r.levelA);
    AppendGroup(out, r.levelC);
    AppendGroup(out, r.levelZ);
    for (float v : {r.avgLevel, r.dose, r.projectedDose}) {
        AppendGeneral(out, v, kFloatDigits);
        out += ',';
    }
    // No comma after the exposure: each band value below brings its own in front, so the row ends
    // without one.
    AppendGeneral(out, r.exposure, kFloatDigits);
    for (const float* array : {r.bandFast, r.bandSlow, r.bandEq, r.bandEqs})
        for (int k = 0; k < kBandCount; ++k) {
            out += ',';
            AppendGeneral(out, array[k], kFloatDigits);
        }
    return out;
}

std::string IntervalCsvHeader() { return "interval,time_s,under,over," + LevelHeader() + kMaximaHeader + ",marker\n"; }

std::string IntervalCsvRow(std::int64_t interval, const IntervalRecord& r, const IntervalMaxima& m)
{
    std::string row = IntervalColumns(interval, std::to_string(r.under), std::to_string(r.over), r);
    for (float v : {m.LAFmax, m.LASmax, m.LAFmin, m.LCpeak, m.LZpeak})
        row += "," + FormatFloat(v);
    return row + ",\n";
}

std::string MeasurementCsvHeader() { return "test,job,area," + IntervalCsvHeader(); }

std::string MeasurementCsvRow(std::int32_t test, std::string_view job, std::string_view area, std::int64_t interval,
                              const IntervalRecord& r, std::string_view markers)
{
    return std::to_string(test) + "," + CsvField(job) + "," + CsvField(area) + "," +
        IntervalColumns(interval, "", "", r) + kNoMaxima + "," + std::string(markers) + "\n";
}

void MeasurementCsvRows::StartOfTest(std::int32_t test, std::string_view job, std::string_view area, std::string& out)
{
    // The previous test's last row must go out first; otherwise a marker that comes before the new
    // test's first interval would be added to it.
    Finish(out);
    m_test = test;
    m_job = job;
    m_area = area;
    m_interval = 0;
}

void MeasurementCsvRows::Interval(const IntervalRecord& record, std::string& out)
{
    Finish(out);
    // The counter is raised before use, so the first interval after StartOfTest gets 1.
    m_held = MeasurementCsvRow(m_test, m_job, m_area, ++m_interval, record, "");
    m_held.pop_back();  // the line end comes after the markers
    m_holding = true;
}

void MeasurementCsvRows::Marker(int number)
{
    if (!m_holding)
        return;
    if (!m_markers.empty())
        m_markers += ' ';
    m_markers += std::to_string(number);
}

void MeasurementCsvRows::Finish(std::string& out)
{
    // Nothing is written when no row waits, so a repeated call is harmless. Clearing the markers
    // below keeps them from showing up again in the next row.
    if (!m_holding)
        return;
    out += m_held;
    out += m_markers;
    out += '\n';
    m_held.clear();
    m_markers.clear();
    m_holding = false;
}

std::string CsvField(std::string_view text)
{
    // For example, the text 5" pipe becomes "5"" pipe", while plain text gets no quotes.
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace formats
