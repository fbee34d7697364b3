/*
 * Joins the value and the label that MetricField and MetricLabel find for one code, as the two
 * flags ask.
 */
#include "display/FormatMetric.h"

#include "display/MetricCode.h"

#include <cstdio>

std::string FormatMetric(const IntervalRecord* newest, unsigned code, bool withValue, bool withLabel)
{
    std::string value = "0.0";
    std::string_view label = MetricLabel(code);
    if (newest) {
        if (const float* field = MetricField(*newest, code)) {
            // Widened before formatting, never rounded in float: -0.04
            // reads -0.0.
            char text[64];
            std::snprintf(text, sizeof text, "%.1lf", double(*field));
            value = text;
        }
    }
    std::string result;
    if (withValue)
        result = value;
    if (withValue && withLabel)
        result += ' ';
    // Code 7 at 72.44 with both flags gives "72.4 LAeq"; code 0 has an empty label and leaves "0.0
    // " with its space.
    if (withLabel)
        result += label;
    return result;
}
