/*
 * Writes period tables as JSON or CSV and a set of figures as a JSON object. WritePeriods and
 * WriteFigures add a value to a writer the caller holds, while PeriodsJson makes its own writer
 * and wraps the same array in an object. Times go through Tenths and levels through Shortest in
 * both formats.
 */
#include "formats/SurveyFormats.h"

#include "formats/JsonWriter.h"
#include "formats/NumberText.h"

#include <cmath>

namespace formats {

namespace {

template <class T> void Level(JsonWriter& json, std::string_view name, T value)
{
    // The key is written whether or not there is a value, so each object has the same members.
    // JSON has no NaN or infinity, hence the null.
    json.Key(name);
    if (std::isfinite(value))
        json.Raw(Shortest(value));
    else
        json.Null();
}

// Seconds from the test's start, as the intervals give them: tenths.
std::string Tenths(double seconds) { return Shortest(std::round(seconds * 10) / 10); }

void WritePeriod(JsonWriter& json, const PeriodFigures& p)
{
    const IntervalFigureValues& f = p.figures;
    json.BeginObject();
    // Tenths drops the binary tail a sum can leave: 0.30000000000000004 becomes 3 / 10.
    json.Key("start_s").Raw(Tenths(p.start_s));
    json.Key("end_s").Raw(Tenths(p.end_s));
    json.Key("covered_s").Raw(Tenths(f.covered_s));
    Level(json, "LAeq", f.LAeq);
    Level(json, "LAFmax", f.LAFmax);
    Level(json, "LAFmin", f.LAFmin);
    Level(json, "L10", f.L10);
    Level(json, "L50", f.L50);
    Level(json, "L90", f.L90);
    json.EndObject();
}

}  // namespace

void WritePeriods(JsonWriter& json, const std::vector<PeriodFigures>& periods)
{
    json.BeginArray();
    for (const PeriodFigures& p : periods)
        WritePeriod(json, p);
    json.EndArray();
}

std::string PeriodsJson(const std::vector<PeriodFigures>& periods)
{
    JsonWriter json;
    json.BeginObject().Key("periods");
    WritePeriods(json, periods);
    json.EndObject();
    return json.Take();
}

std::string PeriodsCsvHeader(bool withTest)
{
    // The column order must match PeriodsCsvRows, and withTest has to be true exactly when the
    // rows are made with a test other than 0.
    return std::string(withTest ? "test," : "") + "start_s,end_s,covered_s,LAeq,LAFmax,LAFmin,L10,L50,L90\n";
}

std::string PeriodsCsvRows(const std::vector<PeriodFigures>& periods, std::int32_t test)
{
    std::string out;
    for (const PeriodFigures& p : periods) {
        const IntervalFigureValues& f = p.figures;
        // Test 2 puts "2," before each row; 0 adds no cell at all.
        if (test != 0)
            out += std::to_string(test) + ",";
        // Figures are not tested for being finite here as Level does, so the text of a missing one
        // is up to Shortest.
        out += Tenths(p.start_s) + "," + Tenths(p.end_s) + "," + Tenths(f.covered_s) + "," + Shortest(f.LAeq) + "," +
            Shortest(f.LAFmax) + "," + Shortest(f.LAFmin) + "," + Shortest(f.L10) + "," + Shortest(f.L50) + "," +
            Shortest(f.L90) + "\n";
    }
    return out;
}

void WriteFigures(JsonWriter& json, const IntervalFigureValues& f)
{
    json.BeginObject();
    json.Member("intervals", static_cast<long long>(f.intervals));
    json.Key("covered_s").Raw(Tenths(f.covered_s));
    Level(json, "LAeq", f.LAeq);
    Level(json, "LCeq", f.LCeq);
    Level(json, "LZeq", f.LZeq);
    Level(json, "LAFmax", f.LAFmax);
    Level(json, "LAFmin", f.LAFmin);
    Level(json, "LCpeak", f.LCpeak);
    Level(json, "L10", f.L10);
    Level(json, "L50", f.L50);
    Level(json, "L90", f.L90);
    // A band is known only by its place in the array, so one without a value must still write a
    // null to keep the later ones in position.
    json.Key("bandEq").BeginArray();
    for (double band : f.bandEq) {
        if (std::isfinite(band))
            json.Raw(Shortest(band));
        else
            json.Null();
    }
    json.EndArray();
    json.EndObject();
}

}  // namespace formats
