#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The text pieces of the HTML report: user text made safe for a page, and
// levels, times and dates written the one way the report shows them.
namespace formats::reporttext {

// Text for an element's content or a quoted attribute: & < > " ' as
// references, control characters but tab and line feed dropped, and bytes
// that are no UTF-8 as U+FFFD, so that any job name or reason stays text.
std::string Html(std::string_view utf8);

// A level to a tenth of a dB; "–" for one that is not a number.
std::string Level(double db);
// A number with a fixed count of decimals; "–" for one that is not a number.
std::string Fixed(double value, int decimals);
// A time from a test's start or a duration: "0:12:30.0" (hours, minutes,
// seconds and tenths).
std::string Elapsed(double seconds);
// Local date and time of a UTC time in ms with the clock's UTC offset:
// "2027-01-03 17:30:00 +01:00".
std::string LocalDateTime(std::int64_t unixMs, std::int32_t utcOffset_s);
// The same without the offset, for a table's rows: "2027-01-03 17:30:00".
std::string LocalDateTimeShort(std::int64_t unixMs, std::int32_t utcOffset_s);
// A time of day from local seconds since midnight (any day): "17:30" or
// "17:30:05".
std::string TimeOfDay(double localSeconds, bool withSeconds);

}  // namespace formats::reporttext
