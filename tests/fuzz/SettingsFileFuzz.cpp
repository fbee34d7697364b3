// The settings file over any bytes, loaded as a start loads it: whatever it
// holds, the program starts with an input in range, usable calibration
// constants, and a file that saves and loads back to the same settings.
#include "storage/SettingsFile.h"
#include "tests/fuzz/FuzzFiles.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const std::string kDirectory = "\\Program Files\\TVK-7\\";

bool Same(const PersistedSettings& a, const PersistedSettings& b)
{
    for (int i = 0; i < PersistedSettings::kInputs; ++i)
        if (std::bit_cast<std::uint64_t>(a.m_calibration[i]) != std::bit_cast<std::uint64_t>(b.m_calibration[i]))
            return false;
    return std::memcmp(a.m_boxMetric, b.m_boxMetric, sizeof a.m_boxMetric) == 0 &&
        std::memcmp(a.m_lineMetric, b.m_lineMetric, sizeof a.m_lineMetric) == 0 &&
        a.m_bigBoxChoice == b.m_bigBoxChoice && a.m_octaveCumulative == b.m_octaveCumulative &&
        std::memcmp(a.m_lnPercent, b.m_lnPercent, sizeof a.m_lnPercent) == 0 && a.m_input == b.m_input &&
        a.m_jobName == b.m_jobName && a.m_areaName == b.m_areaName && a.m_dataPath == b.m_dataPath;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzFiles& files = FuzzFiles::Get();
    files.Put(kDirectory + settingsfile::kFileName, data, size);
    PersistedSettings s;
    settingsfile::ReadReport report;
    settingsfile::LoadResult result = settingsfile::Load(s, kDirectory, &report);
    if (result == settingsfile::LoadResult::defaults)
        std::abort();  // the file is there
    if (s.m_input < 0 || s.m_input >= PersistedSettings::kInputs)
        std::abort();
    for (double c : s.m_calibration)
        if (!PersistedSettings::IsUsableCalibration(c))
            std::abort();
    if (!report.complete && report.offset > size)
        std::abort();
    if (result == settingsfile::LoadResult::damaged && settingsfile::DamageMessage(kDirectory, report).empty())
        std::abort();

    std::string error;
    if (!settingsfile::Save(s, kDirectory, error))
        std::abort();
    PersistedSettings again;
    if (settingsfile::Load(again, kDirectory) != settingsfile::LoadResult::loaded || !Same(s, again))
        std::abort();
    return 0;
}
