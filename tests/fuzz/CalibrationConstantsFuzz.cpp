// The calibration constants text over any bytes: only inputs 0 to 5 ever
// change, and only to usable constants.
#include "storage/CalibrationConstantsFile.h"
#include "storage/PersistedSettings.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    double calibration[PersistedSettings::kInputs];
    for (double& c : calibration)
        c = PersistedSettings::kDefaultCalibration;
    calibrationconstants::Parse(std::string_view(reinterpret_cast<const char*>(data), size), calibration);
    for (double c : calibration)
        if (!PersistedSettings::IsUsableCalibration(c))
            std::abort();
    if (calibration[6] != PersistedSettings::kDefaultCalibration ||
        calibration[7] != PersistedSettings::kDefaultCalibration)
        std::abort();
    return 0;
}
