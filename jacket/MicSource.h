#pragma once

#include "jacket/PressureFilter.h"
#include "jacket/SignalSource.h"

#include <memory>
#include <string>

// A source heard through a measurement microphone: its pressures scaled
// by the microphone's sensitivity against the reference, then corrected
// for its frequency response. A live source's gaps and loss pass through.
class MicSource : public SignalSource {
public:
    // The reference sensitivity, with a sample of full scale 1.0 taken as
    // 1 V: a full-scale sample is 32768 counts, 90.47 Pa at the jacket's
    // reference of 362.2 counts/Pa.
    static constexpr double kReferenceMvPerPa = 11.053994;

    // gain: what the pressures are multiplied by; filter may be null.
    MicSource(std::string name, std::unique_ptr<SignalSource> inner, double gain,
              std::unique_ptr<PressureFilter> filter);

    void Generate(float* pascals, std::size_t count) override;
    std::string Trouble() const override { return m_inner->Trouble(); }
    bool TakeGap() override { return m_inner->TakeGap(); }
    bool PacesItself() const override { return m_inner->PacesItself(); }
    bool IsGone() const override { return m_inner->IsGone(); }
    bool Reopen(std::string& error) override { return m_inner->Reopen(error); }
    double Gain() const { return m_gain; }

private:
    std::unique_ptr<SignalSource> m_inner;
    double m_gain;
    std::unique_ptr<PressureFilter> m_filter;
};
