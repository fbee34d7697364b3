#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

// The application members that the settings file keeps from one run to the
// next, in the file's order.
struct PersistedSettings {
    static constexpr int kInputs = 8;
    static constexpr double kDefaultCalibration = 42.8;

    std::int32_t m_boxMetric[3] = {1, 9, 17};   // LAF, LCS, LZI
    std::int32_t m_lineMetric[3] = {1, 9, 17};  // LAF, LCS, LZI
    std::int32_t m_bigBoxChoice = 0;
    std::int32_t m_octaveCumulative = 0;
    std::int32_t m_lnPercent[5] = {99, 80, 60, 40, 10};
    std::int32_t m_input = 0;
    double m_calibration[kInputs] = {42.8, 42.8, 42.8, 42.8, 42.8, 42.8, 42.8, 42.8};
    std::string m_jobName = "Untitled Job";
    std::string m_areaName = "TVK-7 Measurement";
    std::string m_dataPath;  // the program directory and "tempdata.tvk" by default

    static std::string DefaultDataPath(const std::string& programDirectory)
    {
        return programDirectory + "tempdata.tvk";
    }
    // Whether a calibration constant can be taken: the analyzers take it as
    // a single-precision offset, so NaN, the infinities and values beyond
    // the single-precision range are not constants.
    static bool IsUsableCalibration(double db) { return std::isfinite(db) && std::fabs(db) <= FLT_MAX; }
};
