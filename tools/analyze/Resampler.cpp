#include "tools/analyze/Resampler.h"

#include <samplerate.h>

#include <cmath>

Resampler::~Resampler()
{
    if (m_state)
        src_delete(m_state);
}

bool Resampler::Start(int fromRate, int toRate, std::string& error)
{
    m_ratio = static_cast<double>(toRate) / fromRate;
    if (fromRate <= 0 || !src_is_valid_ratio(m_ratio)) {
        error = "a sample rate of " + std::to_string(fromRate) + " Hz cannot be converted to " +
            std::to_string(toRate) + " Hz";
        return false;
    }
    int status = 0;
    m_state = src_new(SRC_SINC_BEST_QUALITY, 1, &status);
    if (!m_state) {
        error = std::string("the rate converter cannot start (") + src_strerror(status) + ")";
        return false;
    }
    return true;
}

bool Resampler::Convert(const float* in, std::size_t count, bool last, std::vector<float>& out, std::string& error)
{
    m_inputTotal += count;
    const std::size_t before = out.size();
    bool ok = Process(in, count, false, out, error);
    if (ok && last) {
        // The converter's own ending can fall a sample short of the input's
        // length: a little silence after the end lets it compute the last
        // samples from the signal, and the output is cut to length.
        const std::vector<float> silence(256, 0.0f);
        ok = Process(silence.data(), silence.size(), true, out, error);
        const auto wanted = static_cast<std::uint64_t>(std::llround(static_cast<double>(m_inputTotal) * m_ratio));
        const std::uint64_t made = m_outputTotal + (out.size() - before);
        if (ok && made > wanted)
            out.resize(out.size() - static_cast<std::size_t>(made - wanted));
    }
    m_outputTotal += out.size() - before;
    return ok;
}

bool Resampler::Process(const float* in, std::size_t count, bool last, std::vector<float>& out, std::string& error)
{
    std::size_t used = 0;
    for (;;) {
        const std::size_t room = static_cast<std::size_t>(std::ceil(static_cast<double>(count - used) * m_ratio)) + 512;
        const std::size_t at = out.size();
        out.resize(at + room);
        SRC_DATA data{};
        data.data_in = in + used;
        data.input_frames = static_cast<long>(count - used);
        data.data_out = out.data() + at;
        data.output_frames = static_cast<long>(room);
        data.src_ratio = m_ratio;
        data.end_of_input = last ? 1 : 0;
        int status = src_process(m_state, &data);
        if (status != 0) {
            out.resize(at);
            error = std::string("rate conversion failed (") + src_strerror(status) + ")";
            return false;
        }
        out.resize(at + static_cast<std::size_t>(data.output_frames_gen));
        used += static_cast<std::size_t>(data.input_frames_used);
        // Without last, the converter keeps what it cannot convert yet; at
        // the end it is drained until it gives nothing more.
        if (used >= count && (!last || data.output_frames_gen == 0))
            return true;
        if (!last && data.input_frames_used == 0 && data.output_frames_gen == 0)
            return true;
    }
}
