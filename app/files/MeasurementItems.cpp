/*
 * Writes the items of a measurement stream, each a tag byte followed by its fields with no length.
 * WalkItems in the reader takes the fields in this same order, so both must change together.
 */
#include "app/files/MeasurementItems.h"

#include "analysis/IntervalRecord.h"
#include "platform/files/Archive.h"

namespace items {

void WriteStartOfTest(CArchive& ar, const std::string& job, const std::string& area, std::int32_t testNumber)
{
    ar.WriteU8(kStartOfTest);
    for (int i = 0; i < kStartReservedBytes; ++i)
        ar.WriteU8(0);
    ar.WriteString(job);
    ar.WriteString(area);
    ar.WriteI32(testNumber);
}

void WriteInterval(CArchive& ar, const IntervalRecord& record)
{
    ar.WriteU8(kInterval);
    record.Store(ar);
}

void WriteMarker(CArchive& ar, std::uint8_t number)
{
    ar.WriteU8(kMarker);
    // The reader accepts 0 to 9 only.
    ar.WriteU8(number);
}

void WriteEnd(CArchive& ar) { ar.WriteU8(kEnd); }

}  // namespace items
