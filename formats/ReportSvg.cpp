/*
 * Draws a time history and an octave band spectrum, each as one SVG element built up in a string.
 * Both fit a Scale to their finite levels and place grid lines and levels through it, so that
 * these agree. Elements are written from back to front, since SVG paints later ones over earlier
 * ones. Most of the look is left to class names, which need style rules from outside this text.
 */
#include "formats/ReportSvg.h"

#include "formats/ReportText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace formats {
namespace {

using reporttext::Html;

// The history's drawing area in the SVG's own units: 800 columns a unit wide.
constexpr double kWidth = 900, kHeight = 300;
// The plot's width of 800 is also written as a plain number in HistorySvg, and the two must change
// together.
constexpr double kLeft = 56, kRight = kLeft + 800, kTop = 16, kBottom = 262;
// Levels below this many dB under the top of the scale are drawn at its foot.
constexpr double kMostRange = 150;

std::string Num(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// A scale of whole tens of dB holding every finite value given, 20 dB at least.
struct Scale {
    double low = 20, high = 100;

    // Levels from 43.2 to 87.5 give a scale of 40 to 90; a single level of 60 gives 40 to 60,
    // widened downwards. With no finite level the defaults stay, so an empty chart still has a
    // grid.
    void Fit(const std::vector<double>& values)
    {
        double lo = INFINITY, hi = -INFINITY;
        for (double v : values)
            if (std::isfinite(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        if (!std::isfinite(lo))
            return;
        high = std::ceil(hi / 10.0) * 10.0;
        low = std::max(std::floor(lo / 10.0) * 10.0, high - kMostRange);
        if (high - low < 20)
            low = high - 20;
    }
    // SVG's y grows downwards, so the high end maps to `top`. On a scale of 40 to 90 a level of 65
    // lies halfway, at 139 between 16 and 262. Fit leaves low and high at least 20 apart, so the
    // division is sound. A NaN would pass through the clamp, so callers test for finite levels
    // first.
    double Y(double db, double top, double bottom) const
    {
        const double clamped = std::clamp(db, low, high);
        return bottom - (clamped - low) / (high - low) * (bottom - top);
    }
};

// A step between time labels that gives at most ten of them.
double TimeStep(double span_s)
{
    static constexpr double kSteps[] = {1,   2,    5,    10,   15,    30,    60,    120,   300,    600,
                                        900, 1800, 3600, 7200, 10800, 21600, 43200, 86400, 172800, 604800};
    // For an hour, 300 s would give 12 steps and is passed over, and 600 s gives 6 and is taken.
    for (double step : kSteps)
        if (span_s / step <= 10)
            return step;
    // Beyond 70 days even a week is too short, and the step becomes a whole number of days: 100
    // days give a step of 10.
    return std::ceil(span_s / 10 / 86400) * 86400;
}

std::string TimeLabel(double t, double step, const std::optional<double>& clock)
{
    if (clock)
        return reporttext::TimeOfDay(*clock + t, step < 60);
    const auto s = static_cast<long long>(std::llround(t));
    char text[32];
    // Without a clock the label is the time elapsed: 125 s is "2:05" and 3725 s is "1:02:05".
    // Steps of an hour or more use the long form from the start, so that 0 reads "0:00:00" like
    // its neighbours.
    if (s >= 3600 || step >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

}  // namespace

std::string HistorySvg(const HistoryChart& chart)
{
    // At least 0.1 s, so that an empty time range does not divide by zero in x().
    const double span = std::max(chart.to_s - chart.from_s, 0.1);
    // Times outside the chart are drawn at its nearer edge, which cuts off a span that reaches
    // beyond it.
    const auto x = [&](double t) {
        return kLeft + (std::clamp(t, chart.from_s, chart.to_s) - chart.from_s) / span * 800;
    };
    std::vector<double> levels;
    // Columns without intervals have no say in the scale; Fit itself skips levels that are not
    // finite.
    for (const HistoryColumn& c : chart.columns)
        if (c.intervals > 0)
            levels.insert(levels.end(), {c.LAFmin, c.LAFmax, c.LAeq});
    Scale scale;
    scale.Fit(levels);
    const auto y = [&](double db) { return scale.Y(db, kTop, kBottom); };

    std::string s = "<svg class=\"history\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + Num(kWidth) + " " +
        Num(kHeight) + "\" role=\"img\" data-columns=\"" + std::to_string(chart.columns.size()) + "\">";
    s += "<title>Time history: LAF range and LAeq of each column</title>";
    s += "<rect class=\"plot\" x=\"" + Num(kLeft) + "\" y=\"" + Num(kTop) + "\" width=\"800\" height=\"" +
        Num(kBottom - kTop) + "\"/>";
    // Both ends of the scale are whole tens, so the first and last lines lie on the plot's edges.
    for (double db = scale.low; db <= scale.high + 1e-9; db += 10) {
        s += "<line class=\"grid\" x1=\"" + Num(kLeft) + "\" x2=\"" + Num(kRight) + "\" y1=\"" + Num(y(db)) +
            "\" y2=\"" + Num(y(db)) + "\"/>";
        s += "<text class=\"axis\" x=\"" + Num(kLeft - 6) + "\" y=\"" + Num(y(db) + 4) + "\" text-anchor=\"end\">" +
            reporttext::Fixed(db, 0) + "</text>";
    }
    s += "<text class=\"axis\" x=\"12\" y=\"" + Num(kTop + 4) + "\">dB</text>";
    const double step = TimeStep(span);
    const double origin = chart.startClock_s.value_or(0);
    // Starts at the first multiple of the step at or after the left edge, counted on the clock
    // when there is one, so that labels fall on round times of day. A test started at 10:07 (36420
    // s) with a step of 600 s gets its first label at 36600 - 36420 = 180 s, which is 10:10. The
    // 1e-9 keeps a label that rounding puts just outside either edge.
    for (double t = std::ceil((origin + chart.from_s) / step - 1e-9) * step - origin; t <= chart.to_s + 1e-9;
         t += step) {
        s += "<line class=\"tick\" x1=\"" + Num(x(t)) + "\" x2=\"" + Num(x(t)) + "\" y1=\"" + Num(kBottom) +
            "\" y2=\"" + Num(kBottom + 5) + "\"/>";
        s += "<text class=\"axis\" x=\"" + Num(x(t)) + "\" y=\"" + Num(kBottom + 18) + "\" text-anchor=\"middle\">" +
            Html(TimeLabel(t, step, chart.startClock_s)) + "</text>";
    }
    // Written before the levels so that these stay visible on top. The least width of 0.5 keeps a
    // very short span from vanishing.
    for (const HistoryChart::Mark& m : chart.excluded)
        s += "<rect class=\"excluded\" x=\"" + Num(x(m.from_s)) + "\" y=\"" + Num(kTop) + "\" width=\"" +
            Num(std::max(x(m.to_s) - x(m.from_s), 0.5)) + "\" height=\"" + Num(kBottom - kTop) + "\"><title>" +
            Html(m.title) + "</title></rect>";

    // One stroke a column from its largest to its least level: a column
    // whose two are equal still shows as a short mark.
    const double width = 800.0 / static_cast<double>(std::max<std::size_t>(chart.columns.size(), 1));
    // Both paths are gathered in one pass but written one after the other, so that the LAeq line
    // lies over all the LAF strokes.
    std::string band, line;
    bool drawing = false;
    for (std::size_t i = 0; i < chart.columns.size(); ++i) {
        const HistoryColumn& c = chart.columns[i];
        // The middle of the column's slot: with 400 columns each is 2 units wide and the first is
        // centred on 57. The place comes from the index alone, so the columns must divide the
        // chart's time range evenly to match the time axis.
        const double cx = kLeft + (static_cast<double>(i) + 0.5) * width;
        // A column without levels leaves a gap, and the LAeq line starts anew after it instead of
        // bridging it.
        if (c.intervals == 0 || !std::isfinite(c.LAFmax) || !std::isfinite(c.LAFmin)) {
            drawing = false;
            continue;
        }
        const double top = y(c.LAFmax);
        // The foot lies below the top, at a larger y, so adding 1 gives equal levels a stroke one
        // unit long.
        const double foot = std::max(y(c.LAFmin), top + 1);
        band += "M" + Num(cx) + " " + Num(top) + "V" + Num(foot);
        // The LAF stroke is already in the band by now; only the LAeq line is broken here.
        if (!std::isfinite(c.LAeq)) {
            drawing = false;
            continue;
        }
        line += (drawing ? "L" : "M") + Num(cx) + " " + Num(y(c.LAeq));
        drawing = true;
    }
    s += "<path class=\"laf\" stroke-width=\"" + Num(std::max(width, 0.6)) + "\" d=\"" + band + "\"/>";
    s += "<path class=\"laeq\" d=\"" + line + "\"/>";

    // An event of 0.1 s in an hour's chart would be about 0.02 units wide, so each is drawn at
    // least 2 wide.
    for (const HistoryChart::Mark& m : chart.events) {
        s += "<g class=\"event\"><title>" + Html(m.title) + "</title><rect x=\"" + Num(x(m.from_s)) + "\" y=\"" +
            Num(kTop) + "\" width=\"" + Num(std::max(x(m.to_s) - x(m.from_s), 2.0)) + "\" height=\"6\"/>";
        s += "<text x=\"" + Num(x(m.from_s) + 2) + "\" y=\"" + Num(kTop + 16) + "\">" + Html(m.label) + "</text></g>";
    }
    // A marker is a moment: only from_s is used.
    for (const HistoryChart::Mark& m : chart.markers) {
        s += "<g class=\"marker\"><title>" + Html(m.title) + "</title><line x1=\"" + Num(x(m.from_s)) + "\" x2=\"" +
            Num(x(m.from_s)) + "\" y1=\"" + Num(kTop) + "\" y2=\"" + Num(kBottom) + "\"/>";
        s += "<text x=\"" + Num(x(m.from_s) + 2) + "\" y=\"" + Num(kBottom - 4) + "\">" + Html(m.label) + "</text></g>";
    }
    s += "<g class=\"legend\"><rect class=\"laf-key\" x=\"" + Num(kLeft) + "\" y=\"" + Num(kHeight - 14) +
        "\" width=\"14\" height=\"8\"/><text x=\"" + Num(kLeft + 18) + "\" y=\"" + Num(kHeight - 6) +
        "\">LAF least to largest</text>";
    s += "<line class=\"laeq-key\" x1=\"" + Num(kLeft + 170) + "\" x2=\"" + Num(kLeft + 184) + "\" y1=\"" +
        Num(kHeight - 10) + "\" y2=\"" + Num(kHeight - 10) + "\"/><text x=\"" + Num(kLeft + 188) + "\" y=\"" +
        Num(kHeight - 6) + "\">LAeq</text>";
    s += "<rect class=\"excluded\" x=\"" + Num(kLeft + 240) + "\" y=\"" + Num(kHeight - 14) +
        "\" width=\"14\" height=\"8\"/><text x=\"" + Num(kLeft + 258) + "\" y=\"" + Num(kHeight - 6) +
        "\">excluded</text></g>";
    return s + "</svg>";
}

// The parameter is a reference to the array, not a pointer, which is what lets std::begin and
// std::end find its size.
std::string SpectrumSvg(const double (&bandEq)[kBandCount])
{
    constexpr double kW = 560, kH = 260, kL = 56, kR = kW - 12, kT = 16, kB = 222;
    std::vector<double> values(std::begin(bandEq), std::end(bandEq));
    Scale scale;
    // With bands from 43 to 67 dB this gives 40 to 70, and the floor then goes down to 30, so that
    // the quietest bar keeps some height. The range limit is applied again because Fit may already
    // have used all of it.
    scale.Fit(values);
    // Bars stand on a floor a ten below the quietest band.
    scale.low = std::max(scale.low - 10, scale.high - kMostRange);
    const auto y = [&](double db) { return scale.Y(db, kT, kB); };
    std::string s = "<svg class=\"spectrum\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + Num(kW) + " " +
        Num(kH) + "\" role=\"img\">";
    s += "<title>Octave band Leq</title>";
    s += "<rect class=\"plot\" x=\"" + Num(kL) + "\" y=\"" + Num(kT) + "\" width=\"" + Num(kR - kL) + "\" height=\"" +
        Num(kB - kT) + "\"/>";
    for (double db = scale.low; db <= scale.high + 1e-9; db += 10) {
        s += "<line class=\"grid\" x1=\"" + Num(kL) + "\" x2=\"" + Num(kR) + "\" y1=\"" + Num(y(db)) + "\" y2=\"" +
            Num(y(db)) + "\"/>";
        s += "<text class=\"axis\" x=\"" + Num(kL - 6) + "\" y=\"" + Num(y(db) + 4) + "\" text-anchor=\"end\">" +
            reporttext::Fixed(db, 0) + "</text>";
    }
    s += "<text class=\"axis\" x=\"12\" y=\"" + Num(kT + 4) + "\">dB</text>";
    const double slot = (kR - kL) / kBandCount;
    // The bands are taken from the last index down while i counts slots from the left, so the
    // array's last band stands leftmost.
    for (int k = kBandCount - 1, i = 0; k >= 0; --k, ++i) {
        const double left = kL + slot * i;
        // A band without a finite level gets neither bar nor value but keeps its slot and label,
        // so the others do not shift.
        if (std::isfinite(bandEq[k])) {
            const double top = y(bandEq[k]);
            // The bar takes the middle 70 % of its slot, centred under its value and over its
            // label. One at the floor still shows, 0.5 high.
            s += "<rect class=\"bar\" x=\"" + Num(left + slot * 0.15) + "\" y=\"" + Num(top) + "\" width=\"" +
                Num(slot * 0.7) + "\" height=\"" + Num(std::max(kB - top, 0.5)) + "\"><title>" +
                std::string(BandLabel(k)) + " Hz: " + reporttext::Level(bandEq[k]) + " dB</title></rect>";
            s += "<text class=\"value\" x=\"" + Num(left + slot / 2) + "\" y=\"" + Num(top - 4) +
                "\" text-anchor=\"middle\">" + reporttext::Level(bandEq[k]) + "</text>";
        }
        s += "<text class=\"axis\" x=\"" + Num(left + slot / 2) + "\" y=\"" + Num(kB + 16) +
            "\" text-anchor=\"middle\">" + BandLabel(k) + "</text>";
    }
    s += "<text class=\"axis\" x=\"" + Num((kL + kR) / 2) + "\" y=\"" + Num(kH - 6) +
        "\" text-anchor=\"middle\">octave band, Hz</text>";
    return s + "</svg>";
}

}  // namespace formats
