/*
 * Writes each kind of measurement item, tag first, and computes the size of a start-of-test item
 * in advance. StartOfTestBytes has to add up the same parts that WriteStartOfTest writes, so the
 * two must change together.
 */
#include "storage/MeasurementItems.h"

#include "analysis/IntervalRecord.h"
#include "platform/files/Archive.h"
#include "platform/files/TextCodec.h"

namespace items {
namespace {

// The wide string form: marker, a count of 1, 3 or 7 bytes, UTF-16LE.
std::uint64_t StringBytes(const std::string& utf8)
{
    std::uint64_t units = textcodec::Utf8ToUtf16(utf8).size();
    // The length is counted in UTF-16 units, not UTF-8 bytes. "Job" takes 3 + 1 + 6 = 10 bytes;
    // 300 units take 3 + 3 + 600 = 606.
    std::uint64_t count = units < 0xFF ? 1 : units < 0xFFFE ? 3 : 7;
    return 3 + count + 2 * units;
}

}  // namespace

// The header spells the size as a number; this stops the build if the record's stored form
// changes.
static_assert(kIntervalBytes == 1 + IntervalRecord::kStoredSize);

std::uint64_t StartOfTestBytes(const std::string& job, const std::string& area)
{
    return 1 + kStartReservedBytes + StringBytes(job) + StringBytes(area) + 4;
}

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
    ar.WriteU8(number);
}

void WriteEnd(CArchive& ar) { ar.WriteU8(kEnd); }

}  // namespace items
