#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct soxr;

// One channel from one sample rate to another, with soxr at its very high
// quality: a pass band flat to within a few thousandths of a dB up to near
// the lower Nyquist frequency, so levels and bands read as they would at the
// meter's own rate, at a small part of the cost of a plain sinc converter.
class Resampler {
public:
    static constexpr const char* kDescription = "soxr, very high quality";

    Resampler() = default;
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // False, with the reason, when the converter cannot be made.
    bool Start(int fromRate, int toRate, std::string& error);
    // Converts count input samples and appends what comes out; with last,
    // also what the converter still holds, so that the whole output is the
    // input's length times the ratio, rounded. False, with the reason, when
    // conversion failed.
    bool Convert(const float* in, std::size_t count, bool last, std::vector<float>& out, std::string& error);

private:
    soxr* m_state = nullptr;
    double m_ratio = 1.0;
    std::uint64_t m_inputTotal = 0, m_outputTotal = 0;
};
