#include "tools/analyze/Resampler.h"

#include <soxr.h>

#include <cmath>

Resampler::~Resampler()
{
    if (m_state)
        soxr_delete(m_state);
}

bool Resampler::Start(int fromRate, int toRate, std::string& error)
{
    if (fromRate <= 0 || toRate <= 0) {
        error = "a sample rate of " + std::to_string(fromRate) + " Hz cannot be converted to " +
            std::to_string(toRate) + " Hz";
        return false;
    }
    m_ratio = static_cast<double>(toRate) / fromRate;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    // The pass band reaches 93 % of the lower Nyquist frequency (soxr's own
    // default stops at 91 %), so that what lies between 20 and 20.5 kHz at
    // 44.1 kHz, which the Z weighting and its peaks take in, passes as the
    // converter before it let it.
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    quality.passband_end = 0.93;
    // One thread: a batch runs one recording on each core.
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t status = nullptr;
    m_state = soxr_create(fromRate, toRate, 1, &status, &io, &quality, &runtime);
    if (!m_state || status) {
        error = std::string("the rate converter cannot start (") + (status ? status : "no reason given") + ")";
        return false;
    }
    return true;
}

bool Resampler::Convert(const float* in, std::size_t count, bool last, std::vector<float>& out, std::string& error)
{
    m_inputTotal += count;
    const std::size_t before = out.size();
    std::size_t used = 0;
    // Input first; with last, then nothing (soxr's end of input) until the
    // converter has given all it holds.
    for (bool ending = false;;) {
        const std::size_t left = ending ? 0 : count - used;
        const std::size_t room = static_cast<std::size_t>(std::ceil(static_cast<double>(left) * m_ratio)) + 4096;
        const std::size_t at = out.size();
        out.resize(at + room);
        std::size_t taken = 0, made = 0;
        soxr_error_t status =
            soxr_process(m_state, ending ? nullptr : in + used, left, &taken, out.data() + at, room, &made);
        out.resize(at + made);
        if (status) {
            error = std::string("rate conversion failed (") + status + ")";
            return false;
        }
        used += taken;
        if (!ending && used < count) {
            if (taken == 0 && made == 0) {
                error = "rate conversion failed (the converter took no input)";
                return false;
            }
            continue;
        }
        if (!last)
            break;
        if (ending && made == 0)
            break;
        ending = true;
    }
    if (last) {
        const auto wanted = static_cast<std::uint64_t>(std::llround(static_cast<double>(m_inputTotal) * m_ratio));
        const std::uint64_t made = m_outputTotal + (out.size() - before);
        if (made > wanted)
            out.resize(out.size() - static_cast<std::size_t>(made - wanted));
    }
    m_outputTotal += out.size() - before;
    return true;
}
