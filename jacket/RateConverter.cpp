#include "jacket/RateConverter.h"

#include <samplerate.h>

namespace {

constexpr std::size_t kChunk = 4096;

}  // namespace

bool RateConverter::CanConvert(int fromRate)
{
    return fromRate > 0 && src_is_valid_ratio(static_cast<double>(kRate) / fromRate);
}

std::unique_ptr<RateConverter> RateConverter::Create(int fromRate, std::string& error)
{
    if (!CanConvert(fromRate)) {
        error = "a rate of " + std::to_string(fromRate) + " Hz cannot be converted to " + std::to_string(kRate) + " Hz";
        return nullptr;
    }
    int status = 0;
    SRC_STATE* state = src_new(SRC_SINC_MEDIUM_QUALITY, 1, &status);
    if (!state) {
        error = "cannot convert a rate of " + std::to_string(fromRate) + " Hz (" + src_strerror(status) + ")";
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
        src_delete(m_state);
}

void RateConverter::Reset()
{
    src_reset(m_state);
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
            if (m_input.empty())
                break;
        }
        SRC_DATA data{};
        data.data_in = m_input.data() + m_inputStart;
        data.input_frames = static_cast<long>(m_input.size() - m_inputStart);
        data.data_out = out + done;
        data.output_frames = static_cast<long>(count - done);
        data.src_ratio = static_cast<double>(kRate) / m_fromRate;
        data.end_of_input = 0;
        int status = src_process(m_state, &data);
        if (status != 0) {
            error = std::string("rate conversion failed (") + src_strerror(status) + ")";
            break;
        }
        m_inputStart += static_cast<std::size_t>(data.input_frames_used);
        done += static_cast<std::size_t>(data.output_frames_gen);
    }
    return done;
}
