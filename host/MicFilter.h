#pragma once

#include "analysis/MicCorrection.h"
#include "jacket/PressureFilter.h"

#include <memory>
#include <string>

// A measurement microphone's correction as the jacket's sources apply it:
// the analysis's fitted filter over their pressures.
class MicFilter : public PressureFilter {
public:
    explicit MicFilter(MicCorrection correction) : m_correction(std::move(correction)) {}

    void Apply(float* pascals, std::size_t count) override { m_correction.Process(pascals, count); }
    const MicCorrection& correction() const { return m_correction; }

    // Reads and fits a microphone's file, its sensitivity factor taken off
    // unless told otherwise; null with the reason.
    static std::unique_ptr<PressureFilter> Load(const std::string& path, bool withSensFactor, std::string& error);

private:
    MicCorrection m_correction;
};
