/*
 * Turns a measurement already read into memory, or a set of settings, into a listing, CSV or JSON.
 * The listing and the CSV walk a test in the same way: at index i they first take the markers that
 * have i intervals before them, then the interval itself. The JSON forms pass one JsonWriter
 * through the Write helpers, each of which adds a single value at a point where one is due. Number
 * and Quoted serve the text forms, while JSON takes its digits and its quoting from JsonWriter.
 */
#include "formats/MeasurementFormats.h"

#include "formats/IntervalCsv.h"
#include "formats/JsonWriter.h"
#include "storage/MeasurementReader.h"
#include "storage/SettingsFile.h"

#include <cmath>
#include <cstdio>

namespace formats {
namespace {

// printf of one number into a string as long as it needs: a level of
// 3.4e38 has 39 digits before the point.
std::string Number(const char* format, double v)
{
    // This call writes nothing and returns the length without the terminator: 6 for 1.5 in "%.4f".
    int n = std::snprintf(nullptr, 0, format, v);
    if (n <= 0)
        return "?";
    std::string out(static_cast<std::size_t>(n), '\0');
    // The size is one more than the string's because snprintf also writes a terminator; with the
    // bare size the last character would be lost. The extra byte falls on the string's own
    // terminator.
    std::snprintf(out.data(), out.size() + 1, format, v);
    return out;
}

std::string Fixed(float v) { return Number("%6.1f", static_cast<double>(v)); }

// A name in double quotes, escaped as in C: a quote or a backslash gets a
// backslash, a control character (NUL among them) becomes \xNN, so that
// nothing in a name can end or break the line it is listed on.
std::string Quoted(const std::string& text)
{
    std::string q = "\"";
    for (char c : text) {
        // A plain char may be signed; a UTF-8 byte such as 0xC3 would then be negative, count as
        // below 0x20 and be escaped.
        auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            q += '\\';
            q += c;
        } else if (u < 0x20 || u == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            q += buf;
        } else {
            q += c;
        }
    }
    return q + "\"";
}

void WriteGroup(JsonWriter& j, const LevelGroup& g)
{
    j.BeginObject()
        .Member("pk", g.pk)
        .Member("I", g.I)
        .Member("F", g.F)
        .Member("S", g.S)
        .Member("eq", g.eq)
        .Member("eqs", g.eqs)
        .Member("pks", g.pks)
        .EndObject();
}

// Reads kBandCount floats, so bands must point to an array of at least that length.
void WriteBands(JsonWriter& j, const float* bands)
{
    j.BeginArray();
    for (int k = 0; k < kBandCount; ++k)
        j.Float(bands[k]);
    j.EndArray();
}

void WriteInterval(JsonWriter& j, const IntervalRecord& r)
{
    j.BeginObject();
    // Key returns the writer, so the object that WriteGroup begins becomes the value of that key.
    WriteGroup(j.Key("levelA"), r.levelA);
    WriteGroup(j.Key("levelC"), r.levelC);
    WriteGroup(j.Key("levelZ"), r.levelZ);
    j.Member("Lavg", r.avgLevel)
        .Member("dose", r.dose)
        .Member("projectedDose", r.projectedDose)
        .Member("exposure", r.exposure);
    WriteBands(j.Key("bandFast"), r.bandFast);
    WriteBands(j.Key("bandSlow"), r.bandSlow);
    WriteBands(j.Key("bandEq"), r.bandEq);
    WriteBands(j.Key("bandEqs"), r.bandEqs);
    j.EndObject();
}

// With inTest false afterIntervals is left out, as a marker set outside a test has no intervals to
// count from.
void WriteMarkers(JsonWriter& j, const std::vector<MeasurementFile::Marker>& markers, bool inTest)
{
    j.BeginArray();
    for (const auto& m : markers) {
        j.BeginObject().Member("number", m.number);
        if (inTest)
            j.Member("afterIntervals", m.afterIntervals);
        j.Member("offset", m.offset).EndObject();
    }
    j.EndArray();
}

}  // namespace

std::string ListingName(const std::string& text) { return Quoted(text); }

std::string ListingRow(std::int64_t interval, const IntervalRecord& r)
{
    std::string t = "  " + Number("%8.0f", static_cast<double>(interval));
    // These must stay in the order of the names in kListingColumns, which is a separate string:
    // LAF, LAS, LAeq, LAeqs, LApk, LCpk, LZeq, with the dose last.
    for (float v : {r.levelA.F, r.levelA.S, r.levelA.eq, r.levelA.eqs, r.levelA.pk, r.levelC.pk, r.levelZ.eq})
        t += " " + Fixed(v);
    return t + " " + Number("%9.4f", static_cast<double>(r.dose)) + "\n";
}

std::string IntervalJson(const IntervalRecord& r)
{
    JsonWriter j;
    WriteInterval(j, r);
    return j.Take();
}

std::string MeasurementListing(const MeasurementFile& file)
{
    std::string t;
    for (const auto& m : file.markers)
        t += "marker " + std::to_string(m.number) + " (no test running)\n";
    for (const auto& test : file.tests) {
        t += "test " + std::to_string(test.number) + "  job " + Quoted(test.job) + "  area " + Quoted(test.area) +
            "  " + std::to_string(test.intervals.size()) + " intervals (" + Tenths(std::ssize(test.intervals)) +
            " s)\n";
        t += kListingColumns;
        std::size_t nextMarker = 0;
        // Runs one step past the last interval so that markers set after it are listed too: three
        // intervals with markers after 0 and 3 give marker, 1, 2, 3, marker. The markers must be
        // in rising order of afterIntervals, since nextMarker moves on only when its marker
        // matches i.
        for (std::size_t i = 0; i <= test.intervals.size(); ++i) {
            while (nextMarker < test.markers.size() &&
                   static_cast<std::size_t>(test.markers[nextMarker].afterIntervals) == i)
                t += "  marker " + std::to_string(test.markers[nextMarker++].number) + "\n";
            if (i == test.intervals.size())
                break;
            t += ListingRow(static_cast<std::int64_t>(i + 1), test.intervals[i]);
        }
    }
    t += file.ended ? "end\n" : "(no end item)\n";
    return t;
}

std::string MeasurementCsv(const MeasurementFile& file)
{
    std::string csv = MeasurementCsvHeader();
    MeasurementCsvRows rows;
    for (const auto& test : file.tests) {
        rows.StartOfTest(test.number, test.job, test.area, csv);
        std::size_t nextMarker = 0;
        for (std::size_t i = 0; i <= test.intervals.size(); ++i) {
            // Marker is not handed the csv text, so rows has to keep the number until a call that
            // is.
            while (nextMarker < test.markers.size() &&
                   static_cast<std::size_t>(test.markers[nextMarker].afterIntervals) == i)
                rows.Marker(test.markers[nextMarker++].number);
            if (i < test.intervals.size())
                rows.Interval(test.intervals[i], csv);
        }
    }
    // Has to come last, when no interval can follow to take up what rows still holds.
    rows.Finish(csv);
    return csv;
}

std::string MeasurementJson(const MeasurementFile& file)
{
    JsonWriter j;
    j.BeginObject();
    WriteMarkers(j.Key("markers"), file.markers, false);
    j.Key("tests").BeginArray();
    for (const auto& test : file.tests) {
        j.BeginObject()
            .Member("job", test.job)
            .Member("area", test.area)
            .Member("number", test.number)
            .Member("offset", test.offset);
        WriteMarkers(j.Key("markers"), test.markers, true);
        j.Key("intervals").BeginArray();
        for (const auto& r : test.intervals)
            WriteInterval(j, r);
        j.EndArray().EndObject();
    }
    j.EndArray().Member("ended", file.ended);
    // Both members are absent when there was no error, so a reader of the JSON must look for the
    // key and not for an empty text.
    if (!file.error.empty())
        j.Member("error", file.error).Member("errorOffset", file.errorOffset);
    return j.EndObject().Take() + "\n";
}

std::string SettingsListing(const PersistedSettings& s, const settingsfile::ReadReport& report)
{
    // The separator goes before each number but the first: 10, 50 and 90 give "10 50 90".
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
    t += "  calibration     ";
    for (double c : s.m_calibration)
        t += " " + Number("%.4f", c);
    t += "\n  job              " + Quoted(s.m_jobName) + "\n";
    t += "  area             " + Quoted(s.m_areaName) + "\n";
    t += "  data path        " + Quoted(s.m_dataPath) + "\n";
    return t;
}

std::string SettingsJson(const PersistedSettings& s, const settingsfile::ReadReport& report)
{
    auto ints = [](JsonWriter& j, const std::int32_t* v, int n) {
        j.BeginArray();
        for (int i = 0; i < n; ++i)
            j.Int(v[i]);
        j.EndArray();
    };
    JsonWriter j;
    j.BeginObject().Member("version", report.version);
    ints(j.Key("boxMetric"), s.m_boxMetric, 3);
    ints(j.Key("lineMetric"), s.m_lineMetric, 3);
    j.Member("bigBoxChoice", s.m_bigBoxChoice).Member("octaveCumulative", s.m_octaveCumulative);
    ints(j.Key("lnPercent"), s.m_lnPercent, 5);
    j.Member("input", s.m_input).Key("calibration").BeginArray();
    // Written with the digits that restore each constant exactly, where the listing rounds to four
    // decimals.
    for (double c : s.m_calibration)
        j.Double(c);
    j.EndArray().Member("jobName", s.m_jobName).Member("areaName", s.m_areaName).Member("dataPath", s.m_dataPath);
    // An incomplete read still gives all the settings above; the error and its offset are added to
    // them.
    if (!report.complete)
        j.Member("error", report.error).Member("errorOffset", report.offset);
    return j.EndObject().Take() + "\n";
}

}  // namespace formats
