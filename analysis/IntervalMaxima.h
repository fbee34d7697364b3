#pragma once

// Extremes within one 100 ms interval, over its ten 10 ms blocks, in dB
// with the calibration: what the levels at the interval's end (F, S) can
// miss of a burst that falls between two ends. Kept beside the interval
// record, not in it: the record's stored form does not carry them.
struct IntervalMaxima {
    float LAFmax = 0.0f;
    float LASmax = 0.0f;
    float LAFmin = 0.0f;
    float LCpeak = 0.0f;  // the C and Z peaks within the interval
    float LZpeak = 0.0f;
};
