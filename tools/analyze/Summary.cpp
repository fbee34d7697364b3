/*
 * Copies the results of an AnalysisRun into one flat Summary and renders that as aligned text or
 * as a JSON object. Of leaves the truncation fields, survey and showsKeptFigures at their
 * defaults, so a caller that wants them shown must set them before rendering. Without a whole
 * interval there are no levels: ToText stops after the counts, while ToJson keeps the level keys
 * and gives them null.
 */
#include "tools/analyze/Summary.h"

#include "formats/DosimeterReport.h"
#include "formats/JsonWriter.h"
#include "formats/SurveyFormats.h"
#include "tools/analyze/AnalysisRun.h"

#include <cmath>
#include <cstdio>

namespace {

// A value that rounds to zero reads 0, never -0.
std::string Fixed(float v, int decimals)
{
    // Just large enough for the longest float at six decimals, the most asked for here: a sign, 39
    // digits, the point and 6 decimals make 47 characters, plus the terminator. More decimals
    // would need a larger buffer.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
    std::string s = buf;
    // Tested on the finished text because rounding decides: at one decimal -0.04 becomes "-0.0"
    // and loses its sign, while -0.06 becomes "-0.1" and keeps it. The letters of "-inf" stop the
    // match, so its sign stays.
    if (s[0] == '-' && s.find_first_not_of("0.", 1) == std::string::npos)
        s.erase(0, 1);
    return s;
}

}  // namespace

Summary Summary::Of(const AnalysisRun& run, const RunSettings& settings, std::int64_t nonFiniteSamples)
{
    Summary s;
    s.settings = settings;
    s.nonFiniteSamples = nonFiniteSamples;
    const IntervalRecord& r = run.Last();
    s.intervals = run.Intervals();
    s.overIntervals = run.OverIntervals();
    s.underIntervals = run.UnderIntervals();
    // An interval is 100 ms, so 36 intervals give 3.6 s.
    s.durationS = s.intervals * 0.1;
    s.dosimeters = run.Dosimeters();
    // The counts and dosimeters above are filled in even for an empty run. The levels below keep
    // their zeros, which mean nothing then, so a reader of the struct must check intervals first.
    if (s.intervals == 0)
        return s;
    // Equivalent levels, peaks, dose and bands come from the last record alone, because it carries
    // the values of the run up to its end. The extremes and the percentiles need all the
    // intervals, so the run supplies them.
    s.LAeq = r.levelA.eq;
    s.LCeq = r.levelC.eq;
    s.LZeq = r.levelZ.eq;
    s.LAFmax = run.MaxLAF();
    s.LAFmin = run.MinLAF();
    s.LASmax = run.MaxLAS();
    s.LApk = r.levelA.pk;
    s.LCpk = r.levelC.pk;
    s.LZpk = r.levelZ.pk;
    s.dose = r.dose;
    s.projectedDose = r.projectedDose;
    s.Lavg = r.avgLevel;
    s.TWA = run.EightHourAverage();
    s.exposurePa2h = r.exposure;
    s.L10 = run.Histogram().Percentile(10);
    s.L50 = run.Histogram().Percentile(50);
    s.L90 = run.Histogram().Percentile(90);
    // bandEq is declared with nine entries, so kBandCount must not exceed that.
    for (int k = 0; k < kBandCount; ++k)
        s.bandEq[k] = r.bandEq[k];
    s.lastInterval = run.LastMaxima();
    return s;
}

std::string Summary::ToText() const
{
    std::string t;
    // Names are padded to 14 columns, which "Projected dose" fills exactly, and values are aligned
    // right in 10. snprintf would cut a row at 95 characters and lose its line end, so this is for
    // short values only.
    auto line = [&t](const char* name, const std::string& value, const char* unit) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "  %-14s %10s %s\n", name, value.c_str(), unit);
        t += buf;
    };
    // These rows are appended directly instead of through line, since a file name can be longer
    // than its buffer. Their 17 leading characters match the name column and the gaps around it.
    t += "  Input          " + settings.input + "\n";
    t += "                 " + settings.InputText() + "\n";
    t += "  Calibration    " + settings.CalibrationText() + "\n";
    t += "  Dose rule      criterion " + RunSettings::Shortest(settings.criterion) + " dB, threshold " +
        RunSettings::Shortest(settings.threshold) + " dB, exchange rate " + std::to_string(settings.exchangeRate) +
        " dB\n";
    line("Duration", Fixed(static_cast<float>(durationS), 1), "s");
    line("Intervals", std::to_string(intervals), "x 100 ms");
    line("Over", std::to_string(overIntervals), "intervals");
    line("Under", std::to_string(underIntervals), "intervals");
    if (intervals == 0)
        return t;
    line("LAeq", Fixed(LAeq, 1), "dB");
    line("LCeq", Fixed(LCeq, 1), "dB");
    line("LZeq", Fixed(LZeq, 1), "dB");
    line("LAF max", Fixed(LAFmax, 1), "dB");
    line("LAF min", Fixed(LAFmin, 1), "dB");
    line("LAS max", Fixed(LASmax, 1), "dB");
    line("LApk", Fixed(LApk, 1), "dB");
    line("LCpk", Fixed(LCpk, 1), "dB");
    line("LZpk", Fixed(LZpk, 1), "dB");
    line("L10", Fixed(L10, 1), "dB");
    line("L50", Fixed(L50, 1), "dB");
    line("L90", Fixed(L90, 1), "dB");
    line("Lavg", Fixed(Lavg, 1), "dB");
    line("TWA", Fixed(TWA, 1), "dB (8 h)");
    line("Dose", Fixed(dose, 4), "%");
    line("Projected dose", Fixed(projectedDose, 2), "% (8 h)");
    // The padding of printf counts bytes, and "²" takes more than one in UTF-8. As the unit is the
    // last, unpadded column, the alignment does not suffer.
    line("Exposure", Fixed(exposurePa2h, 6), "Pa²h");
    t += "  Octave band Leq (Hz: dB)\n   ";
    // Runs from the highest index down, in the same order as the bandEq object of ToJson.
    for (int k = kBandCount - 1; k >= 0; --k)
        t += std::string(" ") + BandLabel(k) + ": " + Fixed(bandEq[k], 1);
    t += "\n";
    // Dosimeters are numbered from 1 in the text.
    for (std::size_t i = 0; i < dosimeters.size(); ++i)
        t += formats::DosimeterText(static_cast<int>(i) + 1, dosimeters[i]);
    if (survey && showsKeptFigures)
        t += "  From the intervals, with and without the excluded spans\n" + survey->FiguresText();
    // Does not depend on showsKeptFigures: a survey made for periods alone still gives its table.
    if (survey)
        t += survey->PeriodsText();
    return t;
}

std::string Summary::ToJson() const
{
    formats::JsonWriter j;
    char duration[32];
    // Formatted here because multiples of 0.1 are not exact in a double: three intervals give
    // 0.30000000000000004, which must read 0.3.
    std::snprintf(duration, sizeof duration, "%.1f", durationS);
    const RunSettings& rs = settings;
    // Shortest keeps the setting's own digits, so the calibration reads the same here as in the
    // CSV's first line.
    j.BeginObject().Member("input", rs.input).Key("cal").Raw(RunSettings::Shortest(rs.calibration));
    j.Member("calSource", rs.CalSourceName());
    if (!rs.calFile.empty())
        j.Member("calFile", rs.calFile);
    // This level and the settings input below are written only for the source that uses them.
    // Otherwise the fields hold defaults, such as 94 dB, that had no part in the calibration.
    if (rs.calSource == AnalyzeOptions::CalSource::calibrator)
        j.Key("calibratorLevel").Raw(RunSettings::Shortest(rs.calibratorDb));
    if (rs.calSource == AnalyzeOptions::CalSource::settings)
        j.Member("settingsInput", rs.settingsInput);
    j.Member("channel", rs.channel).Member("channels", rs.channels).Member("sampleRate", rs.sampleRate);
    j.Member("resampled", rs.resampled).Member("exchangeRate", rs.exchangeRate);
    j.Key("criterion").Raw(RunSettings::Shortest(rs.criterion));
    j.Key("threshold").Raw(RunSettings::Shortest(rs.threshold));
    j.Key("duration_s").Raw(duration).Member("intervals", intervals);
    j.Member("overIntervals", overIntervals).Member("underIntervals", underIntervals);
    j.Member("nonFiniteSamples", nonFiniteSamples).Member("truncated", truncated);
    if (truncated)
        j.Member("framesDeclared", framesDeclared).Member("framesRead", framesRead);
    // The order of this table is the order of the keys in the output.
    const std::pair<const char*, float> values[] = {
        {"LAeq", LAeq},
        {"LCeq", LCeq},
        {"LZeq", LZeq},
        {"LAFmax", LAFmax},
        {"LAFmin", LAFmin},
        {"LASmax", LASmax},
        {"LApk", LApk},
        {"LCpk", LCpk},
        {"LZpk", LZpk},
        {"dose", dose},
        {"projectedDose", projectedDose},
        {"Lavg", Lavg},
        {"TWA", TWA},
        {"exposure_Pa2h", exposurePa2h},
        {"L10", L10},
        {"L50", L50},
        {"L90", L90},
    };
    // Before a whole interval there is no level to report.
    auto level = [&](float v) -> formats::JsonWriter& { return intervals > 0 ? j.Float(v) : j.Null(); };
    for (const auto& [key, v] : values) {
        // The key has to go out before level, which writes the value alone.
        j.Key(key);
        level(v);
    }
    j.Key("bandEq").BeginObject();
    for (int k = kBandCount - 1; k >= 0; --k) {
        j.Key(BandLabel(k));
        level(bandEq[k]);
    }
    j.EndObject().Key("lastInterval").BeginObject();
    const IntervalMaxima& m = lastInterval;
    // LAFmax, LASmax and LAFmin repeat keys used above for the whole run. Inside lastInterval they
    // cover the final 100 ms only.
    for (const auto& [key, v] :
         {std::pair{"LAFmax", m.LAFmax}, std::pair{"LASmax", m.LASmax}, std::pair{"LAFmin", m.LAFmin},
          std::pair{"LCpeak", m.LCpeak}, std::pair{"LZpeak", m.LZpeak}}) {
        j.Key(key);
        level(v);
    }
    j.EndObject();
    formats::DosimetersJson(j, dosimeters);
    if (survey && showsKeptFigures) {
        j.Key("figures");
        survey->WriteFigures(j);
    }
    // Unlike the text, which appends whatever PeriodsText returns, the JSON leaves the key out
    // when there are no periods.
    if (survey && survey->HasPeriods()) {
        j.Key("periods");
        formats::WritePeriods(j, survey->PeriodTable());
    }
    return j.EndObject().Take() + "\n";
}
