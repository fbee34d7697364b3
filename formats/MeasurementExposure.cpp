/*
 * Recomputes doses from the intervals a measurement file holds and gives them as text or as one
 * JSON object. Both forms send each test through Run, which makes new dosimeters from the rules,
 * so no dose carries over from one test to the next.
 */
#include "formats/MeasurementExposure.h"

#include "formats/DosimeterReport.h"
#include "formats/JsonWriter.h"
#include "storage/MeasurementReader.h"

#include <cstdio>

namespace formats {

namespace {

std::vector<CDosimeter> Run(const MeasurementFile::Test& test, const std::vector<DosimeterRule>& rules)
{
    // One dosimeter per rule, in the order of the rules; the listing numbers them from 1 by that
    // order.
    std::vector<CDosimeter> dosimeters(rules.begin(), rules.end());
    for (const IntervalRecord& r : test.intervals)
        for (CDosimeter& d : dosimeters)
            d.Add(r);
    return dosimeters;
}

}  // namespace

std::string ExposureListing(const MeasurementFile& file, const std::vector<DosimeterRule>& rules)
{
    std::string t;
    for (const MeasurementFile::Test& test : file.tests) {
        char duration[32];
        // An interval lasts 0.1 s: 605 intervals give 60.5 s.
        std::snprintf(duration, sizeof duration, "%.1f", static_cast<double>(test.intervals.size()) * 0.1);
        t += "test " + std::to_string(test.number) + "  job " + JsonWriter::Quoted(test.job) + "  area " +
            JsonWriter::Quoted(test.area) + "  " + std::to_string(test.intervals.size()) + " intervals (" + duration +
            " s)\n";
        const std::vector<CDosimeter> dosimeters = Run(test, rules);
        for (std::size_t i = 0; i < dosimeters.size(); ++i)
            t += DosimeterText(static_cast<int>(i) + 1, dosimeters[i]);
    }
    if (file.tests.empty())
        t += "no intervals\n";
    return t;
}

std::string ExposureJson(const MeasurementFile& file, const std::vector<DosimeterRule>& rules)
{
    JsonWriter j;
    j.BeginObject().Key("tests").BeginArray();
    for (const MeasurementFile::Test& test : file.tests) {
        j.BeginObject().Member("test", test.number).Member("job", test.job).Member("area", test.area);
        j.Member("intervals", test.intervals.size());
        // The test's object is open and no key is pending, so DosimetersJson has to write its key
        // as well as the value.
        DosimetersJson(j, Run(test, rules));
        j.EndObject();
    }
    return j.EndArray().EndObject().Take() + "\n";
}

}  // namespace formats
