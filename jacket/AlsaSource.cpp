/*
 * Captures mono sound from an ALSA device and turns its 16-bit counts into pascals. Open hands out
 * a source only once the device has accepted the format, so Generate reads without checking the
 * handle. Generate fills the whole buffer even when capture fails: samples it could not get become
 * silence, and the reason is kept as the trouble text.
 */
#include "jacket/AlsaSource.h"

#include "jacket/Transducer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdarg>

namespace {

// ALSA prints its own complaints on stderr; ours name the device and say
// what was wanted, so its are kept quiet.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

constexpr int kMaxRecoveries = 3;

}  // namespace

std::unique_ptr<AlsaSource> AlsaSource::Open(const std::string& device, std::string& error)
{
    if (device.empty()) {
        error = "alsa: needs a capture device name (alsa:DEVICE, for example alsa:default or alsa:hw:0,0)";
        return nullptr;
    }
    // The handler belongs to the ALSA library as a whole, so this replaces it for the entire
    // process.
    snd_lib_error_set_handler(&QuietAlsa);
    snd_pcm_t* pcm = nullptr;
    int status = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_CAPTURE, 0);
    if (status < 0) {
        error = "alsa:" + device + ": cannot open the capture device (" + snd_strerror(status) + ")";
        return nullptr;
    }
    // With one channel a frame is one sample, which lets Generate use frame counts as buffer
    // offsets. ALSA may resample; the latency asked for is 0.2 s.
    status = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate, 1, 200000);
    if (status < 0) {
        snd_pcm_close(pcm);
        error = "alsa:" + device + ": cannot capture signed 16-bit mono at 44100 Hz (" + snd_strerror(status) + ")";
        return nullptr;
    }
    std::unique_ptr<AlsaSource> source(new AlsaSource());
    source->SetName("alsa:" + device);
    source->m_pcm = pcm;
    return source;
}

AlsaSource::~AlsaSource()
{
    if (m_pcm)
        snd_pcm_close(m_pcm);
}

void AlsaSource::Generate(float* pascals, std::size_t count)
{
    m_samples.resize(count);
    std::size_t done = 0;
    // Counts over the whole call and is not reset by a good read: the fourth failed read gives up.
    int recoveries = 0;
    while (done < count) {
        snd_pcm_sframes_t got = snd_pcm_readi(m_pcm, m_samples.data() + done, count - done);
        if (got > 0) {
            done += static_cast<std::size_t>(got);
            continue;
        }
        // An overrun or a suspend: start the capture again, a few times at most.
        if (got == 0 || ++recoveries > kMaxRecoveries || snd_pcm_recover(m_pcm, static_cast<int>(got), 1) < 0) {
            m_trouble =
                Name() + ": capture failed (" + (got < 0 ? snd_strerror(static_cast<int>(got)) : "no data") + ")";
            break;
        }
    }
    constexpr double kPascalsPerCount = 1.0 / Transducer::kReferenceSensitivity;
    for (std::size_t i = 0; i < done; ++i)
        pascals[i] = static_cast<float>(m_samples[i] * kPascalsPerCount);
    std::fill(pascals + done, pascals + count, 0.0f);
}
