#pragma once

#include <cstdint>
#include <string>

class CArchive;
struct IntervalRecord;

// The items of a measurement file: a one-byte tag, then the item's content.
// The file has no header; items follow one another until the end item.
namespace items {

inline constexpr std::uint8_t kStartOfTest = 0x7A;
inline constexpr std::uint8_t kInterval = 0x6F;
inline constexpr std::uint8_t kMarker = 0x90;
inline constexpr std::uint8_t kEnd = 0x85;
inline constexpr int kStartReservedBytes = 8;

// Bytes of each item with its tag, so that a writer knows before writing
// whether an item still fits its buffer.
inline constexpr std::uint64_t kIntervalBytes = 1 + 344;
inline constexpr std::uint64_t kMarkerBytes = 2;
inline constexpr std::uint64_t kEndBytes = 1;
std::uint64_t StartOfTestBytes(const std::string& job, const std::string& area);

// 0x7A, eight zero bytes, job and area in the wide string form, test number.
void WriteStartOfTest(CArchive& ar, const std::string& job, const std::string& area, std::int32_t testNumber);
// 0x6F and the record's 344-byte stored form.
void WriteInterval(CArchive& ar, const IntervalRecord& record);
// 0x90 and the marker number 0..9.
void WriteMarker(CArchive& ar, std::uint8_t number);
void WriteEnd(CArchive& ar);

}  // namespace items
