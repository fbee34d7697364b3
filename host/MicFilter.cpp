/*
 * Loads a microphone's response file and wraps its correction as a pressure filter.
 */
#include "host/MicFilter.h"

std::unique_ptr<PressureFilter> MicFilter::Load(const std::string& path, bool withSensFactor, std::string& error)
{
    std::optional<MicResponse> response = MicResponse::Load(path, error);
    if (!response)
        return nullptr;
    // The sign is turned: a factor of -1.5 dB becomes +1.5 dB of gain.
    const double gainDb = withSensFactor && response->sensFactorDb ? -*response->sensFactorDb : 0.0;
    return std::make_unique<MicFilter>(MicCorrection(*response, gainDb));
}
