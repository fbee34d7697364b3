/*
 * Reads up to six calibration constants from a text file into the caller's array, leaving an entry
 * as it was when the file gives no number for it.
 */
#include "app/files/CalibrationConstantsFile.h"

#include "platform/files/File.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace calibrationconstants {

void Read(double calibration[8])
{
    CFile file;
    if (!file.Open(kPath, CFile::modeRead | CFile::shareDenyWrite))
        return;
    std::int64_t length = file.GetLength();
    if (length < 0)
        return;
    // The extra zero byte ends the text for the string functions below.
    std::vector<char> text(static_cast<std::size_t>(length) + 1, '\0');
    if (file.Read(text.data(), static_cast<std::size_t>(length)) != static_cast<std::size_t>(length))
        return;

    char* marker = std::strstr(text.data(), kMarker);
    if (!marker)
        return;
    // The text ends at its first line feed.
    if (char* lf = std::strchr(text.data(), '\n'))
        *lf = '\0';

    // Text position 1..9 to input index; positions 7 to 9 are not used.
    constexpr int kInputOfPosition[6] = {0, 2, 3, 4, 1, 5};
    const char* p = marker + std::strlen(kMarker);
    for (int position = 0; position < 9; ++position) {
        char* end = nullptr;
        float v = std::strtof(p, &end);
        // No number could be read here, so the remaining inputs keep their values.
        if (end == p)
            break;
        p = end;
        // A 40.0 in second place (position 1) goes to input 2 as 40.7.
        if (position < 6)
            calibration[kInputOfPosition[position]] = static_cast<double>(v) + kOffset;
    }
}

}  // namespace calibrationconstants
