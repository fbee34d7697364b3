/*
 * Walks a measurement stream through MeasurementItemReader in two ways: one builds the tests with
 * their intervals and markers, the other only counts items and notes how far they are whole. Both
 * loop until Next returns something other than an item, then copy the damage, if there is any,
 * into the result. Because the checks are in the shared reader, both stop at the same place.
 */
#include "storage/MeasurementReader.h"

#include "platform/files/Archive.h"
#include "storage/MeasurementItemReader.h"

MeasurementFile ReadMeasurementFile(CArchive& ar)
{
    MeasurementFile file;
    MeasurementItemReader reader(ar);
    MeasurementItemReader::Item item;
    MeasurementItemReader::Step step;
    std::string damage;
    while ((step = reader.Next(item, damage)) == MeasurementItemReader::Step::Item) {
        switch (item.kind) {
        case MeasurementItemReader::Kind::StartOfTest: {
            MeasurementFile::Test test;
            test.job = std::move(item.job);
            test.area = std::move(item.area);
            test.number = item.number;
            test.offset = item.offset;
            file.tests.push_back(std::move(test));
            break;
        }
        case MeasurementItemReader::Kind::Interval:
            // Intervals taken after a Save As may precede any test item.
            if (file.tests.empty()) {
                // This stand-alone test has number 0 and empty names, and takes the first
                // interval's offset as its own. Later intervals and markers join it until a
                // start-of-test item opens another.
                file.tests.emplace_back();
                file.tests.back().offset = item.offset;
            }
            file.tests.back().intervals.push_back(item.record);
            break;
        case MeasurementItemReader::Kind::Marker: {
            MeasurementFile::Marker marker{item.marker, 0, item.offset};
            if (file.tests.empty()) {
                file.markers.push_back(marker);
            } else {
                // The count so far gives the marker its place: after two intervals it is 2, so the
                // marker lies between the second and the third.
                marker.afterIntervals = static_cast<int>(file.tests.back().intervals.size());
                file.tests.back().markers.push_back(marker);
            }
            break;
        }
        case MeasurementItemReader::Kind::EndItem:
            // The loop goes on after the end item, so that the next call can find data behind it.
            file.ended = true;
            break;
        }
    }
    // A stream that stops between items without an end item is no damage: error stays empty and
    // only ended is false.
    if (step == MeasurementItemReader::Step::Damaged) {
        file.error = damage;
        file.errorOffset = item.offset;
    }
    return file;
}

MeasurementScan ScanMeasurementFile(CArchive& ar)
{
    MeasurementScan scan;
    MeasurementItemReader reader(ar);
    MeasurementItemReader::Item item;
    MeasurementItemReader::Step step;
    std::string damage;
    while ((step = reader.Next(item, damage)) == MeasurementItemReader::Step::Item) {
        // The end item is not counted, yet its byte is part of wholeLength: a stream of just that
        // item gives 0 items and length 1.
        if (item.kind == MeasurementItemReader::Kind::EndItem)
            scan.ended = true;
        else
            ++scan.items;
    }
    scan.wholeLength = reader.WholeLength();
    if (step == MeasurementItemReader::Step::Damaged) {
        scan.error = damage;
        scan.errorOffset = item.offset;
    }
    return scan;
}
