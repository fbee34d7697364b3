#pragma once

#include "analysis/HistoryIndex.h"
#include "analysis/IntervalRecord.h"

#include <optional>
#include <string>
#include <vector>

// The report's two charts as inline SVG, drawn from figures alone: a test's
// time history and its octave spectrum. Every text in them is escaped.
namespace formats {

struct HistoryChart {
    std::vector<HistoryColumn> columns;  // equal columns over [from_s, to_s)
    double from_s = 0, to_s = 0;
    // Local seconds of day at the test's start, for clock labels; nothing:
    // times from the start.
    std::optional<double> startClock_s;
    struct Mark {
        double from_s = 0, to_s = 0;  // a marker or an event's start has from_s == to_s
        std::string label;            // shown beside it
        std::string title;            // the tooltip
    };
    std::vector<Mark> markers, events, excluded;
};

// The LAF band (least to largest Fast level) of each column as one path of
// one stroke a column, the column's LAeq as a line through their middles
// (broken where a column is empty), excluded spans shaded, events as bars
// along the top and markers as dashed lines. The svg element says its
// column count in data-columns.
std::string HistorySvg(const HistoryChart& chart);

// Bars of the band Leq (index 0 is 8 kHz), drawn 31.5 Hz to 8 kHz left to
// right; a band that is not a number has no bar.
std::string SpectrumSvg(const double (&bandEq)[kBandCount]);

}  // namespace formats
