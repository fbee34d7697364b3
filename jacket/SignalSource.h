#pragma once

#include "jacket/PressureFilter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Something the jacket's inputs can hear: sound pressure in pascals, 44 100
// samples a second, for as long as it is asked. Levels in the source forms
// are sound pressure levels in dB re 20 µPa.
class SignalSource {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr double kReferencePressure = 20e-6;  // Pa, 0 dB SPL
    static constexpr std::uint64_t kDefaultSeed = 0x54564B37;
    static constexpr const char* kAcceptedForms =
        "scene:quiet, scene:office, scene:street, scene:factory, tone:HZ:DB, noise:pink:DB, "
        "noise:white:DB, calibrator:94, calibrator:114, silence, wav:PATH, alsa:DEVICE, alsa:DEVICE:CHANNEL; "
        "wav: and alsa: take ?mic=PATH, ?sens=MV or ?sens=MV&mic=PATH";

    virtual ~SignalSource() = default;

    // The next `count` samples, in pascals.
    virtual void Generate(float* pascals, std::size_t count) = 0;
    // The form the source was made from ("scene:street").
    const std::string& Name() const { return m_name; }
    // The last trouble a live source met (a failed capture), or empty.
    virtual std::string Trouble() const { return {}; }
    // Whether samples were lost since the last call (a live capture's
    // overrun): what was generated since then follows a gap.
    virtual bool TakeGap() { return false; }
    // Whether its samples come at a device's own pace (a live capture), so
    // that the jacket's realtime pace must not wait for them as well.
    virtual bool PacesItself() const { return false; }
    // A live source whose device went away; it gives silence until Reopen
    // finds the device again (false, with the reason, while it is not).
    virtual bool IsGone() const { return false; }
    virtual bool Reopen(std::string& error)
    {
        error = Name() + " cannot be opened again";
        return false;
    }

    // Makes a source from its form; null with the reason, naming the
    // accepted forms, in `error`. The seed picks the variant of the
    // synthetic scenes and noises; the same seed gives the same signal.
    // A recording or a device heard through a measurement microphone
    // names it after a "?": mic=PATH its correction file (made by
    // mic.load), sens=MV its sensitivity in mV/Pa; a live source without
    // a mic= takes mic.defaultPath.
    static std::unique_ptr<SignalSource> Create(std::string_view form, std::string& error,
                                                std::uint64_t seed = kDefaultSeed, const MicOptions& mic = {});

    // The RMS pressure of a level in dB SPL.
    static double PressureOf(double db);

protected:
    void SetName(std::string name) { m_name = std::move(name); }

private:
    std::string m_name;
};
