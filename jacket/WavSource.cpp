#include "jacket/WavSource.h"

#include "jacket/Transducer.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

constexpr double kPascalsPerFullScale = 32768.0 / Transducer::kReferenceSensitivity;
constexpr std::size_t kChunk = 4096;

}  // namespace

std::unique_ptr<WavSource> WavSource::Open(const std::string& path, std::string& error)
{
    std::error_code ec;
    if (path.empty()) {
        error = "wav: needs a file path (wav:PATH)";
        return nullptr;
    }
    if (!std::filesystem::exists(path, ec)) {
        error = "wav:" + path + ": no such file";
        return nullptr;
    }
    if (std::filesystem::is_directory(path, ec)) {
        error = "wav:" + path + ": is a folder, not a sound file";
        return nullptr;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        error = "wav:" + path + ": not a sound file libsndfile can read (" + sf_strerror(nullptr) + ")";
        return nullptr;
    }
    if (info.frames <= 0 || info.channels <= 0 || info.samplerate <= 0) {
        sf_close(file);
        error = "wav:" + path + ": has no samples";
        return nullptr;
    }
    std::unique_ptr<WavSource> source(new WavSource());
    source->SetName("wav:" + path);
    source->m_file = file;
    source->m_channels = info.channels;
    source->m_fileRate = info.samplerate;
    if (info.samplerate != kSampleRate) {
        int status = 0;
        source->m_converter = src_new(SRC_SINC_MEDIUM_QUALITY, 1, &status);
        if (!source->m_converter) {
            error = "wav:" + path + ": cannot convert its rate of " + std::to_string(info.samplerate) + " Hz (" +
                src_strerror(status) + ")";
            return nullptr;
        }
    }
    return source;
}

WavSource::~WavSource()
{
    if (m_converter)
        src_delete(m_converter);
    if (m_file)
        sf_close(m_file);
}

std::size_t WavSource::ReadFile(float* out, std::size_t frames)
{
    m_interleaved.resize(frames * static_cast<std::size_t>(m_channels));
    std::size_t done = 0;
    bool rewound = false;
    while (done < frames) {
        sf_count_t got = sf_readf_float(m_file, m_interleaved.data(), static_cast<sf_count_t>(frames - done));
        if (got <= 0) {
            // The end: start again, but only once per call, so that a file
            // that stops yielding cannot spin here.
            if (rewound || sf_seek(m_file, 0, SEEK_SET) < 0) {
                m_trouble = "cannot read " + Name() + " any further";
                break;
            }
            rewound = true;
            continue;
        }
        rewound = false;
        for (sf_count_t i = 0; i < got; ++i)
            out[done + static_cast<std::size_t>(i)] = m_interleaved[static_cast<std::size_t>(i) * m_channels];
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void WavSource::Generate(float* pascals, std::size_t count)
{
    std::size_t done = 0;
    if (!m_converter) {
        done = ReadFile(pascals, count);
    } else {
        while (done < count) {
            if (m_inputStart >= m_input.size()) {
                m_input.resize(kChunk);
                m_input.resize(ReadFile(m_input.data(), kChunk));
                m_inputStart = 0;
                if (m_input.empty())
                    break;
            }
            SRC_DATA data{};
            data.data_in = m_input.data() + m_inputStart;
            data.input_frames = static_cast<long>(m_input.size() - m_inputStart);
            data.data_out = pascals + done;
            data.output_frames = static_cast<long>(count - done);
            data.src_ratio = static_cast<double>(kSampleRate) / m_fileRate;
            data.end_of_input = 0;
            int status = src_process(m_converter, &data);
            if (status != 0) {
                m_trouble = Name() + ": rate conversion failed (" + src_strerror(status) + ")";
                break;
            }
            m_inputStart += static_cast<std::size_t>(data.input_frames_used);
            done += static_cast<std::size_t>(data.output_frames_gen);
        }
    }
    std::fill(pascals + done, pascals + count, 0.0f);
    for (std::size_t i = 0; i < done; ++i)
        pascals[i] = static_cast<float>(pascals[i] * kPascalsPerFullScale);
}
