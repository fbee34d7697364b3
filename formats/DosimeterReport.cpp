/*
 * Renders a dosimeter's rule and figures either as a JSON object or as indented summary text. Both
 * forms call Read() once and take all their figures from that one result, so the figures within a
 * report belong together. The text form passes rule values through Shortest and measured ones
 * through Fixed, which sets their decimals and shows a figure that is not finite as a dash.
 */
#include "formats/DosimeterReport.h"

#include "formats/JsonWriter.h"

#include <cmath>
#include <cstdio>

namespace formats {

namespace {

std::string Fixed(double v, int decimals)
{
    if (!std::isfinite(v))
        return "-";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // A small negative value can round to zero and keep its sign: -0.001 with two decimals gives
    // "-0.00", which becomes "0.00". The search starts after the sign and finds nothing but zeros
    // and the point.
    if (s[0] == '-' && s.find_first_not_of("0.", 1) == std::string::npos)
        s.erase(0, 1);
    return s;
}

std::string Shortest(double v)
{
    char buf[32];
    // %g drops trailing zeros, so 85.0 reads "85" and 3.5 stays "3.5".
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

}  // namespace

void DosimeterJson(JsonWriter& j, const CDosimeter& d)
{
    const DosimeterRule& r = d.Rule();
    const CDosimeter::Figures f = d.Read();
    j.BeginObject().Member("name", r.name).Member("criterion", r.criterion).Key("threshold");
    // The key is already written, so a rule without a threshold still needs a value here.
    if (r.threshold)
        j.Double(*r.threshold);
    else
        j.Null();
    j.Member("exchangeRate", r.exchangeRate).Member("weighting", DosimeterRule::WeightingName(r.weighting));
    j.Member("hours", r.hours).Member("upperLevel", r.upperLevel).Member("duration_h", f.hours);
    j.Member("dose", f.dose).Member("projectedDose", f.projectedDose);
    j.Member("Lavg", f.Lavg).Member("TWA", f.TWA).Member("LEX8h", f.LEX8h);
    j.Member("exposure_Pa2h", f.exposurePa2h).Member("ULT_s", f.ULTSeconds);
    j.Member("peaks135", f.peaks[0]).Member("peaks137", f.peaks[1]).Member("peaks140", f.peaks[2]);
    j.EndObject();
}

void DosimetersJson(JsonWriter& j, const std::vector<CDosimeter>& all)
{
    j.Key("dosimeters").BeginArray();
    for (const CDosimeter& d : all)
        DosimeterJson(j, d);
    j.EndArray();
}

std::string DosimeterText(int number, const CDosimeter& d)
{
    const DosimeterRule& r = d.Rule();
    const CDosimeter::Figures f = d.Read();
    std::string t = "  Dosimeter " + std::to_string(number) + "    " + r.name + ": criterion " + Shortest(r.criterion) +
        " dB for " + Shortest(r.hours) + " h, threshold " +
        (r.threshold ? Shortest(*r.threshold) + " dB" : std::string("none")) + ", exchange rate " +
        std::to_string(r.exchangeRate) + " dB, " + DosimeterRule::WeightingName(r.weighting) + "\n";
    t += "                 dose " + Fixed(f.dose, 4) + " %, projected " + Fixed(f.projectedDose, 2) + " % (" +
        Shortest(r.hours) + " h), Lavg " + Fixed(f.Lavg, 2) + " dB, TWA " + Fixed(f.TWA, 2) + " dB (8 h)";
    // LEX,8h is shown only for rules with a 3 dB exchange rate.
    if (r.exchangeRate == 3)
        t += ", LEX,8h " + Fixed(f.LEX8h, 2) + " dB";
    t += "\n                 exposure " + Fixed(f.exposurePa2h, 6) + " Pa²h, above " + Shortest(r.upperLevel) + " dB " +
        Fixed(f.ULTSeconds, 1) + " s, C peaks above 135/137/140 dB " + std::to_string(f.peaks[0]) + "/" +
        std::to_string(f.peaks[1]) + "/" + std::to_string(f.peaks[2]) + "\n";
    return t;
}

}  // namespace formats
