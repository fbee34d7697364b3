#pragma once

#include "analysis/IntervalRecord.h"

#include <cstdint>
#include <string>
#include <vector>

class CArchive;

// A measurement file read back item by item, for checking and converting.
struct MeasurementFile {
    struct Marker {
        int number = 0;
        int afterIntervals = 0;  // intervals of its test written before it
        std::uint64_t offset = 0;
    };
    struct Test {
        std::string job, area;
        std::int32_t number = 0;  // 0 for intervals written before any start-of-test item
        std::uint64_t offset = 0;
        std::vector<IntervalRecord> intervals;
        std::vector<Marker> markers;
    };

    std::vector<Marker> markers;  // written while no test had started
    std::vector<Test> tests;
    bool ended = false;  // the end item was read

    // Empty when the whole file is sound; else what is wrong and where.
    std::string error;
    std::uint64_t errorOffset = 0;
};

// Reads items until the end item or the end of the stream. Damage (an
// unknown tag, a truncated item, a bad version byte, data after the end
// item) stops reading; everything before it is kept.
MeasurementFile ReadMeasurementFile(CArchive& ar);

// The same check of every item, keeping nothing but where the whole items
// end, so that a file of many hours can be checked in little memory.
struct MeasurementScan {
    std::uint64_t items = 0;        // start-of-test, interval and marker items
    bool ended = false;             // the end item was read
    std::uint64_t wholeLength = 0;  // bytes up to the end of the last whole item
    std::string error;              // empty when the whole stream is sound
    std::uint64_t errorOffset = 0;
};
MeasurementScan ScanMeasurementFile(CArchive& ar);
