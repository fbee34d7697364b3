#pragma once

#include "analysis/HistoryIndex.h"
#include "analysis/IntervalRecord.h"
#include "host/web/WebPorts.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A measurement file read for its tests. Start-of-test items of one number
// that follow one another are one test, as the meter goes on counting a
// test it paused and started again; intervals before any start-of-test
// item are test 0.
namespace web {

struct MeasurementWalk {
    // A test begins: its number.
    std::function<void(std::int32_t test)> test;
    // An interval of it: the record and its index in the test, from 0.
    std::function<void(const IntervalRecord& r, std::int64_t index)> interval;
    // A marker within it, after `intervals` of its intervals.
    std::function<void(int number, std::int64_t intervals)> marker;
};

struct WalkEnd {
    bool cancelled = false;
    std::string damage;  // empty when the file read sound to its end
    std::uint64_t damageOffset = 0;
};

// Where a walk of a growing file stopped, to go on from there when the
// file has grown: the next item's offset, the test under way, and a
// fingerprint of the bytes before it, so that a file emptied and written
// anew is not taken for the one read before.
struct WalkPlace {
    std::uint64_t offset = 0;
    bool inTest = false;
    std::int32_t test = 0;
    std::int64_t intervals = 0;  // of that test so far
    std::uint64_t inode = 0;
    std::string before;  // the bytes just before offset
};

// Whether the file still holds, up to the place, what was read there.
bool StillHolds(const std::filesystem::path& file, const WalkPlace& place);

// Reads the file's whole items in order. A growing file (the meter's data
// file, being appended to) is read up to its length at the start, and an
// item cut short at its end is where it ends, not damage. False with the
// reason when it cannot be opened.
// With a place, from there, and the place is moved to where it stopped.
bool WalkMeasurement(const std::filesystem::path& file, bool growing, const MeasurementWalk& walk,
                     const std::atomic<bool>& cancel, WalkEnd& end, std::string& error, WalkPlace* place = nullptr);

// One test's history.
struct TestHistory {
    std::int32_t test = 0;
    CHistoryIndex index;
    std::vector<HistoryMarker> markers;
};

// One test of a file read for its history; only the test asked for is
// kept, so that a file of many short tests costs no more than one.
struct MeasurementHistory {
    bool found = false;  // the file has such a test
    TestHistory test;
    WalkEnd end;

    // About what it holds in memory.
    std::size_t Bytes() const;
};

// The last test of that number, or with none the file's last test; nothing
// with the reason when the file cannot be read or the walk was cancelled.
std::optional<MeasurementHistory> ReadMeasurementHistory(const std::filesystem::path& file, bool growing,
                                                         std::optional<std::int32_t> test,
                                                         const std::atomic<bool>& cancel, std::string& error);

// The intervals of one test: `begin` each time a test of that number (or,
// with none, any test) begins, so that what is added after the last call
// is the last such test; `add` with each of its intervals and its index.
// False when the walk was cancelled or the file could not be read; `found`
// says whether such a test was met. With a place, the scan goes on from
// it (`found` and `taking` kept with it) and moves it on.
struct ScanPlace {
    WalkPlace walk;
    bool found = false;
    bool taking = false;
};
bool ScanTest(const std::filesystem::path& file, bool growing, std::optional<std::int32_t> test,
              const std::function<void(std::int32_t test)>& begin,
              const std::function<void(const IntervalRecord& r, std::int64_t index)>& add,
              const std::atomic<bool>& cancel, ScanPlace& place, WalkEnd& end, std::string& error);

}  // namespace web
