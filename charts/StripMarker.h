#pragma once

// An event marker of the strip chart: attached to the history point at
// `position` (an index into the chart's data) and shown as its code.
struct StripMarker {
    int position;
    int code;
};
