/*
 * Builds the header and the value row for an interval's levels. Nothing ties a value to its column
 * name except position, so the two functions must list the groups, dose figures and bands in the
 * same order.
 */
#include "app/formats/IntervalCsv.h"

#include "analysis/IntervalRecord.h"

#include <cstdio>

namespace formats {
namespace {

// In the order in which AppendGroup writes the members.
const char* const kGroupFields[] = {"pk", "I", "F", "S", "eq", "eqs", "pks"};
const char kWeightings[] = {'A', 'C', 'Z'};
const char* const kBandArrays[] = {"bandFast", "bandSlow", "bandEq", "bandEqs"};

// Leaves a comma after each value, the last included, so the next part follows directly.
void AppendGroup(std::string& out, const LevelGroup& g)
{
    for (float v : {g.pk, g.I, g.F, g.S, g.eq, g.eqs, g.pks}) {
        out += FormatFloat(v);
        out += ',';
    }
}

}  // namespace

std::string FormatFloat(float v)
{
    char buf[32];
    // Nine significant digits: 0.1f is written as 0.100000001.
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

std::string LevelHeader()
{
    std::string h;
    // Gives LApk, LAI and so on through the seven fields, then the same for C and Z, as
    // LevelValues appends its groups.
    for (char w : kWeightings)
        for (const char* f : kGroupFields)
            h += std::string("L") + w + f + ",";
    h += "avgLevel,dose,projectedDose,exposure";
    // Each band name brings its own leading comma, so the row ends without one.
    for (const char* array : kBandArrays)
        for (int k = 0; k < kBandCount; ++k)
            h += std::string(",") + array + "_" + BandLabel(k);
    return h;
}

std::string LevelValues(const IntervalRecord& r)
{
    std::string out;
    AppendGroup(out, r.levelA);
    AppendGroup(out, r.levelC);
    AppendGroup(out, r.levelZ);
    out += FormatFloat(r.avgLevel) + "," + FormatFloat(r.dose) + "," + FormatFloat(r.projectedDose) + "," +
        FormatFloat(r.exposure);
    for (const float* array : {r.bandFast, r.bandSlow, r.bandEq, r.bandEqs})
        for (int k = 0; k < kBandCount; ++k)
            out += "," + FormatFloat(array[k]);
    return out;
}

}  // namespace formats
