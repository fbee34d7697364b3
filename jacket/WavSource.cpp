/*
 * Plays the first channel of a sound file as an endless loop of pressures in pascals. Open checks
 * the file, scans floating-point data for damage and adds a converter when the rate is not 44.1
 * kHz. Generate then pulls frames through ReadFile, directly or by way of that converter, and
 * scales them at the end. The read position lives in the file handle, so successive calls continue
 * where the last one stopped.
 */
#include "jacket/WavSource.h"

#include "jacket/Transducer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>

namespace {

// About 90.46 Pa, so a sample of 0.5 becomes about 45.2 Pa.
constexpr double kPascalsPerFullScale = 32768.0 / Transducer::kReferenceSensitivity;
constexpr std::size_t kChunk = 4096;
// The rates the converter reaches from and to 44.1 kHz: ratios 1/256 to 256.
constexpr int kLowestRate = (WavSource::kSampleRate + 255) / 256;  // 173
// Both bounds serve the error text only; CanConvert decides. The lower one is rounded up, since
// 44100 / 256 is 172.3 and 172 Hz would lie beyond the ratio.
constexpr int kHighestRate = WavSource::kSampleRate * 256;         // 11 289 600

// Where a file of floating-point samples holds a sample of its first
// channel that is not a finite number (a damaged recording), or empty; the
// file is back at its start afterwards. Integer samples are always finite.
std::string FirstNonFinite(SNDFILE* file, const SF_INFO& info)
{
    int sub = info.format & SF_FORMAT_SUBMASK;
    if (sub != SF_FORMAT_FLOAT && sub != SF_FORMAT_DOUBLE)
        return {};
    std::vector<float> frames(kChunk * static_cast<std::size_t>(info.channels));
    std::int64_t at = 0;
    std::string damage;
    // `at` grows only after a chunk is scanned, so it is still the chunk's first frame when the
    // message is built: index 10 after one full chunk is sample 4106.
    for (sf_count_t got; damage.empty() && (got = sf_readf_float(file, frames.data(), kChunk)) > 0; at += got) {
        for (sf_count_t i = 0; i < got; ++i) {
            if (!std::isfinite(frames[static_cast<std::size_t>(i * info.channels)])) {
                char seconds[32];
                std::snprintf(seconds, sizeof seconds, "%.3f", static_cast<double>(at + i) / info.samplerate);
                damage = "sample " + std::to_string(at + i) + " (at " + seconds +
                    " s) is not a finite number; the recording is damaged";
                break;
            }
        }
    }
    sf_seek(file, 0, SEEK_SET);
    return damage;
}

}  // namespace

std::unique_ptr<WavSource> WavSource::Open(const std::string& path, std::string& error)
{
    // With an error code these queries do not throw; a path that cannot be examined counts as not
    // existing.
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
    // Past this check the channel count and rate are positive, which the buffer sizes and the
    // division in FirstNonFinite rely on.
    if (info.frames <= 0 || info.channels <= 0 || info.samplerate <= 0) {
        sf_close(file);
        error = "wav:" + path + ": has no samples";
        return nullptr;
    }
    // The converter reaches ratios of 1/256 to 256 only; beyond them it
    // would play silence.
    if (info.samplerate != kSampleRate && !RateConverter::CanConvert(info.samplerate)) {
        sf_close(file);
        error = "wav:" + path + ": its rate of " + std::to_string(info.samplerate) + " Hz cannot be converted to " +
            std::to_string(kSampleRate) + " Hz (rates from " + std::to_string(kLowestRate) + " to " +
            std::to_string(kHighestRate) + " Hz can)";
        return nullptr;
    }
    if (std::string damage = FirstNonFinite(file, info); !damage.empty()) {
        sf_close(file);
        error = "wav:" + path + ": " + damage;
        return nullptr;
    }
    std::unique_ptr<WavSource> source(new WavSource());
    source->SetName("wav:" + path);
    // From here the source owns the handle and its destructor closes it, so the failure below
    // needs no sf_close, unlike the earlier ones.
    source->m_file = file;
    source->m_channels = info.channels;
    source->m_fileRate = info.samplerate;
    // At 44.1 kHz the converter stays null, which Generate takes as the sign to read directly.
    if (info.samplerate != kSampleRate) {
        std::string why;
        source->m_converter = RateConverter::Create(info.samplerate, why);
        if (!source->m_converter) {
            error = "wav:" + path + ": " + why;
            return nullptr;
        }
    }
    return source;
}

WavSource::~WavSource()
{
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
        // Frames that arrive allow another rewind, so a short file can loop several times in one
        // call: 2500 frames from a file of 1000 come as 1000, 1000 and 500. Only an empty read
        // straight after a rewind gives up.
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
        // The converter asks for input at the file's rate through the callback, so looping happens
        // before conversion and the filter runs on across the seam.
        std::string why;
        done =
            m_converter->Convert([this](float* out, std::size_t n) { return ReadFile(out, n); }, pascals, count, why);
        if (!why.empty())
            m_trouble = Name() + ": " + why;
    }
    // Whatever could not be delivered becomes silence, and the scaling below touches only the
    // first `done` samples.
    std::fill(pascals + done, pascals + count, 0.0f);
    // Samples far above full scale stay within what a float holds.
    constexpr double kMost = std::numeric_limits<float>::max();
    // The product is formed in double and limited before the cast, because a double outside
    // float's range has no defined conversion.
    for (std::size_t i = 0; i < done; ++i)
        pascals[i] = static_cast<float>(std::clamp(pascals[i] * kPascalsPerFullScale, -kMost, kMost));
}
