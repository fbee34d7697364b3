/*
 * Runs one channel of float samples through a soxr stream that outputs 44 100 Hz. Create refuses
 * rates outside the supported ratio and hands the soxr state to the object, whose destructor frees
 * it. Convert pulls input on demand and keeps unread input and soxr's history between calls, so
 * successive calls continue one signal; Reset drops both.
 */
#include "jacket/RateConverter.h"

#include <soxr.h>

namespace {

constexpr std::size_t kChunk = 4096;

}  // namespace

bool RateConverter::CanConvert(int fromRate)
{
    // A rate of 0 divides to infinity in floating point, and the sign test below refuses it. The
    // lowest whole rate accepted is 173 Hz (ratio 254.9); 172 Hz gives 256.4.
    const double ratio = static_cast<double>(kRate) / fromRate;
    return fromRate > 0 && ratio >= 1.0 / 256 && ratio <= 256;
}

std::unique_ptr<RateConverter> RateConverter::Create(int fromRate, std::string& error)
{
    if (!CanConvert(fromRate)) {
        error = "a rate of " + std::to_string(fromRate) + " Hz cannot be converted to " + std::to_string(kRate) + " Hz";
        return nullptr;
    }
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    // As tvk7-analyze converts: the pass band to 93 % of the lower Nyquist
    // frequency, so that what the Z weighting takes in up to 20.5 kHz passes.
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    quality.passband_end = 0.93;
    // One thread: the jacket's capture runs on a thread of its own.
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t status = nullptr;
    soxr_t state = soxr_create(fromRate, kRate, 1, &status, &io, &quality, &runtime);
    if (!state || status) {
        // No converter owns the state yet, so it has to be freed here.
        if (state)
            soxr_delete(state);
        error = "cannot convert a rate of " + std::to_string(fromRate) + " Hz (" +
            (status ? status : "no reason given") + ")";
        return nullptr;
    }
    std::unique_ptr<RateConverter> converter(new RateConverter());
    converter->m_state = state;
    converter->m_fromRate = fromRate;
    return converter;
}

RateConverter::~RateConverter()
{
    if (m_state)
        soxr_delete(m_state);
}

void RateConverter::Reset()
{
    soxr_clear(m_state);
    m_input.clear();
    m_inputStart = 0;
}

std::size_t RateConverter::Convert(const Pull& pull, float* out, std::size_t count, std::string& error)
{
    std::size_t done = 0;
    while (done < count) {
        if (m_inputStart >= m_input.size()) {
            m_input.resize(kChunk);
            m_input.resize(pull(m_input.data(), kChunk));
            m_inputStart = 0;
            // With the buffer empty and its start at 0, the next call pulls again. The error stays
            // untouched, which tells a dry source from a failed conversion.
            if (m_input.empty())
                break;
        }
        std::size_t taken = 0, made = 0;
        soxr_error_t status = soxr_process(m_state, m_input.data() + m_inputStart, m_input.size() - m_inputStart,
                                           &taken, out + done, count - done, &made);
        if (status) {
            error = std::string("rate conversion failed (") + status + ")";
            break;
        }
        // soxr may take input without giving output yet, so both counts advance separately and the
        // loop goes on.
        m_inputStart += taken;
        done += made;
    }
    return done;
}
