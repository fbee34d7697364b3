#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct soxr;

// One channel brought to the jacket's 44 100 Hz as it streams, with soxr
// at very high quality; what the live and recorded sources at other rates
// share.
class RateConverter {
public:
    static constexpr int kRate = 44100;
    // Gives up to `count` samples at the source's rate into the buffer; 0
    // when there are none (the end, or a failure).
    using Pull = std::function<std::size_t(float* samples, std::size_t count)>;

    // Null with the reason when the converter cannot reach 44 100 Hz from the rate.
    static std::unique_ptr<RateConverter> Create(int fromRate, std::string& error);
    ~RateConverter();
    RateConverter(const RateConverter&) = delete;
    RateConverter& operator=(const RateConverter&) = delete;

    // Fills out with `count` converted samples, pulling what it needs; fewer
    // (and the reason, when conversion failed) once the pull gives none.
    std::size_t Convert(const Pull& pull, float* out, std::size_t count, std::string& error);
    // Forgets what it holds, as after a gap in the input.
    void Reset();
    int FromRate() const { return m_fromRate; }

    // Whether a rate can be converted: ratios of 1/256 to 256.
    static bool CanConvert(int fromRate);

private:
    RateConverter() = default;

    soxr* m_state = nullptr;
    int m_fromRate = kRate;
    std::vector<float> m_input;  // source samples waiting for conversion
    std::size_t m_inputStart = 0;
};
