#include "storage/CalibrationConstantsFile.h"

#include "platform/files/File.h"
#include "storage/PersistedSettings.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace calibrationconstants {

int Read(double calibration[8])
{
    CFile file;
    if (!file.Open(kPath, CFile::modeRead | CFile::shareDenyWrite))
        return 0;
    std::int64_t length = file.GetLength();
    if (length < 0)
        return 0;
    std::vector<char> text(static_cast<std::size_t>(length));
    if (file.Read(text.data(), text.size()) != text.size())
        return 0;
    return Parse(std::string_view(text.data(), text.size()), calibration);
}

int Parse(std::string_view bytes, double calibration[8])
{
    // Terminated as text: the text ends at its first NUL.
    std::string text(bytes.substr(0, bytes.find('\0')));
    std::size_t marker = text.find(kMarker);
    if (marker == std::string::npos)
        return 0;
    // The text ends at its first line feed: a marker on the first line has
    // its numbers on that line; one below it reads on past the line ends.
    std::size_t lf = text.find('\n');
    if (lf != std::string::npos)
        text[lf] = '\0';

    // Text position 1..9 to input index; positions 7 to 9 are not used.
    constexpr int kInputOfPosition[6] = {0, 2, 3, 4, 1, 5};
    const char* p = text.c_str() + marker + std::strlen(kMarker);
    int refused = 0;
    for (int position = 0; position < 9; ++position) {
        char* end = nullptr;
        float v = std::strtof(p, &end);
        if (end == p)
            break;
        p = end;
        double constant = static_cast<double>(v) + kOffset;
        if (position >= 6)
            continue;
        if (PersistedSettings::IsUsableCalibration(constant))
            calibration[kInputOfPosition[position]] = constant;
        else
            ++refused;
    }
    return refused;
}

std::string RefusalMessage(int refused)
{
    const std::string what = refused == 1 ? "a calibration constant that is not a number"
                                          : std::to_string(refused) + " calibration constants that are not numbers";
    return std::string("The calibration constants file ") + kPath + " holds " + what +
        ": those inputs keep the constant they had.";
}

}  // namespace calibrationconstants
