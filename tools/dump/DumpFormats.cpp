/*
 * Builds the text of a dump in memory from a measurement or settings file that has already been
 * read. The JSON functions nest: the one for a file calls those for markers and intervals, which
 * call those for level groups and bands, down to Num and JsonString. The listings use fixed column
 * widths instead, and the CSV leaves its level columns to intervalcsv. Nothing is printed here;
 * each public function returns one string.
 */
#include "tools/dump/DumpFormats.h"

#include "app/files/MeasurementReader.h"
#include "app/files/SettingsFile.h"
#include "tools/analyze/IntervalCsv.h"

#include <cmath>
#include <cstdio>

namespace dumpformats {
namespace {

using intervalcsv::FormatFloat;

// JSON has no way to write infinity or NaN, so such a level becomes null.
std::string Num(float v) { return std::isfinite(v) ? FormatFloat(v) : "null"; }

// Pads to six characters so that the columns of the listing line up: 85.3 becomes two spaces and
// 85.3.
std::string Fixed(float v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%6.1f", static_cast<double>(v));
    return buf;
}

std::string GroupJson(const LevelGroup& g)
{
    return "{\"pk\":" + Num(g.pk) + ",\"I\":" + Num(g.I) + ",\"F\":" + Num(g.F) + ",\"S\":" + Num(g.S) +
        ",\"eq\":" + Num(g.eq) + ",\"eqs\":" + Num(g.eqs) + ",\"pks\":" + Num(g.pks) + "}";
}

// bands must point to at least kBandCount values, since the pointer carries no length.
std::string BandsJson(const float* bands)
{
    std::string j = "[";
    // The comma goes before each value but the first, which leaves none at the end. The other
    // lists here are joined in the same way.
    for (int k = 0; k < kBandCount; ++k)
        j += (k ? "," : "") + Num(bands[k]);
    return j + "]";
}

std::string IntervalJson(const IntervalRecord& r)
{
    return "{\"levelA\":" + GroupJson(r.levelA) + ",\"levelC\":" + GroupJson(r.levelC) +
        ",\"levelZ\":" + GroupJson(r.levelZ) + ",\"avgLevel\":" + Num(r.avgLevel) + ",\"dose\":" + Num(r.dose) +
        ",\"projectedDose\":" + Num(r.projectedDose) + ",\"exposure\":" + Num(r.exposure) +
        ",\"bandFast\":" + BandsJson(r.bandFast) + ",\"bandSlow\":" + BandsJson(r.bandSlow) +
        ",\"bandEq\":" + BandsJson(r.bandEq) + ",\"bandEqs\":" + BandsJson(r.bandEqs) + "}";
}

// inTest adds afterIntervals, the marker's place among the intervals of its test. Markers outside
// a test have no such place, so they are written without it.
std::string MarkersJson(const std::vector<MeasurementFile::Marker>& markers, bool inTest)
{
    std::string j = "[";
    for (std::size_t i = 0; i < markers.size(); ++i) {
        j += (i ? "," : "") + std::string("{\"number\":") + std::to_string(markers[i].number);
        if (inTest)
            j += ",\"afterIntervals\":" + std::to_string(markers[i].afterIntervals);
        j += ",\"offset\":" + std::to_string(markers[i].offset) + "}";
    }
    return j + "]";
}

}  // namespace

std::string JsonString(const std::string& utf8)
{
    std::string j = "\"";
    for (char c : utf8) {
        // Where plain char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a
        // control character below.
        auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            j += '\\';
            j += c;
        } else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            j += buf;
        } else {
            j += c;
        }
    }
    return j + "\"";
}

std::string MeasurementListing(const MeasurementFile& file)
{
    std::string t;
    for (const auto& m : file.markers)
        t += "marker " + std::to_string(m.number) + " (no test running)\n";
    for (const auto& test : file.tests) {
        char head[64];
        // Ten intervals make a second, so 300 intervals are shown as 30.0 s.
        std::snprintf(head, sizeof head, "  %zu intervals (%.1f s)\n", test.intervals.size(),
                      static_cast<double>(test.intervals.size()) / 10.0);
        t += "test " + std::to_string(test.number) + "  job \"" + test.job + "\"  area \"" + test.area + "\"" + head;
        t += "  interval   LAF    LAS   LAeq  LAeqs   LApk   LCpk   LZeq    dose %\n";
        std::size_t nextMarker = 0;
        // Runs one turn past the last interval, so that markers set after it are still printed.
        // With two intervals, a marker whose afterIntervals is 2 comes out in the turn i == 2,
        // just before the break.
        for (std::size_t i = 0; i <= test.intervals.size(); ++i) {
            // nextMarker only moves forward, so the markers must be in ascending order of
            // afterIntervals. Several at the same place are printed together.
            while (nextMarker < test.markers.size() &&
                   static_cast<std::size_t>(test.markers[nextMarker].afterIntervals) == i)
                t += "  marker " + std::to_string(test.markers[nextMarker++].number) + "\n";
            if (i == test.intervals.size())
                break;
            const IntervalRecord& r = test.intervals[i];
            char buf[160];
            // The values must stay in the order of the heading line above. Intervals are numbered
            // from 1 here, although i counts from 0.
            std::snprintf(buf, sizeof buf, "  %8zu %s %s %s %s %s %s %s %9.4f\n", i + 1, Fixed(r.levelA.F).c_str(),
                          Fixed(r.levelA.S).c_str(), Fixed(r.levelA.eq).c_str(), Fixed(r.levelA.eqs).c_str(),
                          Fixed(r.levelA.pk).c_str(), Fixed(r.levelC.pk).c_str(), Fixed(r.levelZ.eq).c_str(),
                          static_cast<double>(r.dose));
            t += buf;
        }
    }
    t += file.ended ? "end\n" : "(no end item)\n";
    return t;
}

std::string MeasurementCsv(const MeasurementFile& file)
{
    // The extra first column in the heading matches the test number put before each row. A test
    // without intervals gives no row.
    std::string csv = "test," + intervalcsv::LevelHeader() + "\n";
    for (const auto& test : file.tests)
        for (const auto& r : test.intervals)
            csv += std::to_string(test.number) + "," + intervalcsv::LevelValues(r) + "\n";
    return csv;
}

std::string MeasurementJson(const MeasurementFile& file)
{
    std::string j = "{\"markers\":" + MarkersJson(file.markers, false) + ",\"tests\":[";
    for (std::size_t t = 0; t < file.tests.size(); ++t) {
        const auto& test = file.tests[t];
        // One side of the + must be a std::string, as two literals cannot be joined with it.
        j += (t ? "," : "") + std::string("{\"job\":") + JsonString(test.job) + ",\"area\":" + JsonString(test.area) +
            ",\"number\":" + std::to_string(test.number) + ",\"offset\":" + std::to_string(test.offset) +
            ",\"markers\":" + MarkersJson(test.markers, true) + ",\"intervals\":[";
        for (std::size_t i = 0; i < test.intervals.size(); ++i)
            j += (i ? "," : "") + IntervalJson(test.intervals[i]);
        j += "]}";
    }
    j += std::string("],\"ended\":") + (file.ended ? "true" : "false");
    // The error is added after the tests, so whatever was read before it is still in the output.
    // Both keys are absent when there was none.
    if (!file.error.empty())
        j += ",\"error\":" + JsonString(file.error) + ",\"errorOffset\":" + std::to_string(file.errorOffset);
    return j + "}\n";
}

std::string SettingsListing(const PersistedSettings& s, const settingsfile::ReadReport& report)
{
    // Joins n numbers with spaces. The caller gives n, which must not exceed the length of the
    // array.
    auto ints = [](const std::int32_t* v, int n) {
        std::string t;
        for (int i = 0; i < n; ++i)
            t += (i ? " " : "") + std::to_string(v[i]);
        return t;
    };
    std::string t = "settings version " + std::to_string(report.version) + "\n";
    t += "  box metrics      " + ints(s.m_boxMetric, 3) + "\n";
    t += "  line metrics     " + ints(s.m_lineMetric, 3) + "\n";
    t += "  big box choice   " + std::to_string(s.m_bigBoxChoice) + "\n";
    t += "  octave cumulative " + std::to_string(s.m_octaveCumulative) + "\n";
    t += "  Ln percentages   " + ints(s.m_lnPercent, 5) + "\n";
    t += "  input            " + std::to_string(s.m_input) + "\n";
    // One space shorter than the other labels, because each number brings its own leading space.
    // The line is ended by the newline in front of the job.
    t += "  calibration     ";
    for (double c : s.m_calibration) {
        char buf[24];
        std::snprintf(buf, sizeof buf, " %.4f", c);
        t += buf;
    }
    t += "\n  job              \"" + s.m_jobName + "\"\n";
    t += "  area             \"" + s.m_areaName + "\"\n";
    t += "  data path        \"" + s.m_dataPath + "\"\n";
    return t;
}

std::string SettingsJson(const PersistedSettings& s, const settingsfile::ReadReport& report)
{
    auto ints = [](const std::int32_t* v, int n) {
        std::string t = "[";
        for (int i = 0; i < n; ++i)
            t += (i ? "," : "") + std::to_string(v[i]);
        return t + "]";
    };
    // The closing bracket of this list is added further down, together with jobName.
    std::string cal = "[";
    for (int i = 0; i < PersistedSettings::kInputs; ++i) {
        char buf[32];
        // Seventeen significant digits are enough to read the same double back. The price is that
        // 42.8 is written as 42.799999999999997.
        std::snprintf(buf, sizeof buf, "%.17g", s.m_calibration[i]);
        cal += (i ? "," : "") + std::string(buf);
    }
    std::string j = "{\"version\":" + std::to_string(report.version) + ",\"boxMetric\":" + ints(s.m_boxMetric, 3) +
        ",\"lineMetric\":" + ints(s.m_lineMetric, 3) + ",\"bigBoxChoice\":" + std::to_string(s.m_bigBoxChoice) +
        ",\"octaveCumulative\":" + std::to_string(s.m_octaveCumulative) + ",\"lnPercent\":" + ints(s.m_lnPercent, 5) +
        ",\"input\":" + std::to_string(s.m_input) + ",\"calibration\":" + cal +
        "],\"jobName\":" + JsonString(s.m_jobName) + ",\"areaName\":" + JsonString(s.m_areaName) +
        ",\"dataPath\":" + JsonString(s.m_dataPath);
    // The settings above are written even when reading stopped early; these two keys tell a
    // consumer that it did.
    if (!report.complete)
        j += ",\"error\":" + JsonString(report.error) + ",\"errorOffset\":" + std::to_string(report.offset);
    return j + "}\n";
}

}  // namespace dumpformats
