/*
 * Reads one channel of an ALSA capture device and delivers it as sound pressure in pascals. Open
 * parses the device text and calls Start, which negotiates format, channels and rate and stores
 * the handle only once all of it has worked. Generate pulls samples through ReadDevice, by way of
 * a rate converter when the device does not run at kSampleRate, then scales them and pads with
 * silence. When the device is lost, ReadDevice records the trouble and closes the handle; silence
 * follows until Reopen runs Start again.
 */
#include "jacket/AlsaSource.h"

#include "jacket/Transducer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// ALSA prints its own complaints on stderr; ours name the device and say
// what was wanted, so its are kept quiet.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// Counted afresh in each ReadDevice call: three overruns in one call are recovered from, the
// fourth is treated as the loss of the device.
constexpr int kMaxRecoveries = 3;
// ALSA takes these times in microseconds: half a second of buffer, so a reader may be late by
// about that much before samples are lost, handed over in periods of 50 ms.
constexpr unsigned kBufferUs = 500000;
constexpr unsigned kPeriodUs = 50000;
constexpr double kPascalsPerFullScale = 32768.0 / Transducer::kReferenceSensitivity;

// The formats read, the most precise first.
constexpr snd_pcm_format_t kFormats[] = {SND_PCM_FORMAT_FLOAT_LE, SND_PCM_FORMAT_S32_LE, SND_PCM_FORMAT_S24_LE,
                                         SND_PCM_FORMAT_S24_3LE, SND_PCM_FORMAT_S16_LE};

// One sample of full scale 1.0 from its bytes.
float Decode(snd_pcm_format_t format, const unsigned char* p)
{
    switch (format) {
    case SND_PCM_FORMAT_FLOAT_LE: {
        float v = 0.0f;
        std::memcpy(&v, p, sizeof v);
        // A NaN or infinity would spread through the rate conversion and scaling, so it becomes
        // silence. Finite values beyond 1.0 pass unclipped.
        return std::isfinite(v) ? v : 0.0f;
    }
    case SND_PCM_FORMAT_S32_LE: {
        std::int32_t v = 0;
        std::memcpy(&v, p, sizeof v);
        return static_cast<float>(v / 2147483648.0);
    }
    case SND_PCM_FORMAT_S24_LE: {
        std::uint32_t u = 0;
        std::memcpy(&u, p, sizeof u);
        // The sample fills the low 24 bits of a 32-bit word. Shifting up and back down copies its
        // sign bit into the top byte: 0x00FFFFFF becomes 0xFFFFFF00, then -1.
        auto v = static_cast<std::int32_t>(u << 8) >> 8;
        return static_cast<float>(v / 8388608.0);
    }
    case SND_PCM_FORMAT_S24_3LE: {
        auto u = static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
        auto v = static_cast<std::int32_t>(u << 8) >> 8;
        return static_cast<float>(v / 8388608.0);
    }
    // Stands for 16-bit, the one entry of kFormats without a case of its own; a format added there
    // needs a case here too.
    default: {
        std::int16_t v = 0;
        std::memcpy(&v, p, sizeof v);
        return static_cast<float>(v / 32768.0);
    }
    }
}

// DEVICE[:CHANNEL]: the tail after the last colon is a channel when it is all digits.
void SplitChannel(const std::string& spec, std::string& device, int& channel)
{
    device = spec;
    channel = 0;
    // At most three digits count as a channel, so std::stoi below cannot overflow. "hw:0,0:1"
    // gives device "hw:0,0" and channel 1; in "hw:0,0" the tail "0,0" holds a comma, so the whole
    // text stays the device with channel 0.
    std::size_t colon = spec.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == spec.size() || spec.size() - colon > 4)
        return;
    std::string tail = spec.substr(colon + 1);
    if (tail.find_first_not_of("0123456789") != std::string::npos)
        return;
    device = spec.substr(0, colon);
    channel = std::stoi(tail);
}

std::string Form(const std::string& device, int channel)
{
    // Channel 0 is left out, so "default" and "default:0" get the same name.
    return "alsa:" + device + (channel > 0 ? ":" + std::to_string(channel) : "");
}

}  // namespace

std::unique_ptr<AlsaSource> AlsaSource::Open(const std::string& spec, std::string& error)
{
    std::unique_ptr<AlsaSource> source(new AlsaSource());
    SplitChannel(spec, source->m_device, source->m_channel);
    if (source->m_device.empty()) {
        error = "alsa: needs a capture device name (alsa:DEVICE, for example alsa:default or alsa:hw:0,0)";
        return nullptr;
    }
    source->SetName(Form(source->m_device, source->m_channel));
    if (!source->Start(error))
        return nullptr;
    return source;
}

AlsaSource::~AlsaSource() { Close(); }

void AlsaSource::Close()
{
    if (m_pcm)
        snd_pcm_close(m_pcm);
    m_pcm = nullptr;
}

// Expects no open handle, since m_pcm is overwritten at the end. Until then the handle is local
// and every failure after the open closes it through `fail`, leaving the stored stream settings as
// they were.
bool AlsaSource::Start(std::string& error)
{
    snd_lib_error_set_handler(&QuietAlsa);
    const std::string name = "alsa:" + m_device;
    snd_pcm_t* pcm = nullptr;
    int status = snd_pcm_open(&pcm, m_device.c_str(), SND_PCM_STREAM_CAPTURE, 0);
    if (status < 0) {
        error = name + ": cannot open the capture device (" + snd_strerror(status) + ")";
        return false;
    }
    auto fail = [&](const std::string& why) {
        snd_pcm_close(pcm);
        error = name + ": " + why;
        return false;
    };
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    snd_pcm_hw_params_any(pcm, hw);
    // The device's own rate, converted here rather than by ALSA's plugins.
    snd_pcm_hw_params_set_rate_resample(pcm, hw, 0);
    if ((status = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0)
        return fail(std::string("cannot be read interleaved (") + snd_strerror(status) + ")");
    auto format = std::find_if(std::begin(kFormats), std::end(kFormats),
                               [&](snd_pcm_format_t f) { return snd_pcm_hw_params_test_format(pcm, hw, f) == 0; });
    if (format == std::end(kFormats))
        return fail("offers none of the formats the meter reads (float, 32-, 24- or 16-bit little-endian)");
    snd_pcm_hw_params_set_format(pcm, hw, *format);
    unsigned most = 0;
    snd_pcm_hw_params_get_channels_max(hw, &most);
    // Checked before the setup so that the message can give the device's own count: channel 2 of a
    // stereo device is refused, as 2 >= 2.
    if (static_cast<unsigned>(m_channel) >= most)
        return fail("has " + std::to_string(most) + " channel" + (most == 1 ? "" : "s") + ", no channel " +
                    std::to_string(m_channel) + " (channels count from 0)");
    // Asks for just enough channels to include the wanted one, two for channel 1. The device may
    // settle on more, so the count is read back below and used as the frame stride.
    unsigned channels = static_cast<unsigned>(m_channel) + 1;
    snd_pcm_hw_params_set_channels_near(pcm, hw, &channels);
    unsigned rate = kSampleRate;
    snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr);
    unsigned buffer = kBufferUs, period = kPeriodUs;
    snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &buffer, nullptr);
    snd_pcm_hw_params_set_period_time_near(pcm, hw, &period, nullptr);
    if ((status = snd_pcm_hw_params(pcm, hw)) < 0)
        return fail(std::string("cannot be set up for capture (") + snd_strerror(status) + ")");
    snd_pcm_hw_params_get_rate(hw, &rate, nullptr);
    snd_pcm_hw_params_get_channels(hw, &channels);
    std::unique_ptr<RateConverter> converter;
    if (rate != kSampleRate) {
        std::string why;
        converter = RateConverter::Create(static_cast<int>(rate), why);
        if (!converter)
            return fail(why);
    }
    m_pcm = pcm;
    m_format = *format;
    m_rate = rate;
    m_channels = channels;
    // Null when the rates match, which also drops a converter left from an earlier opening.
    m_converter = std::move(converter);
    m_trouble.clear();
    return true;
}

bool AlsaSource::Reopen(std::string& error)
{
    // Starting over an open stream would lose its handle without closing it.
    if (m_pcm)
        return true;
    return Start(error);
}

// Reading the flag clears it, so several overruns between two calls are reported as one gap.
bool AlsaSource::TakeGap() { return std::exchange(m_gap, false); }

std::string AlsaSource::FormatName() const { return snd_pcm_format_name(static_cast<snd_pcm_format_t>(m_format)); }

std::size_t AlsaSource::ReadDevice(float* out, std::size_t frames)
{
    if (!m_pcm)
        return 0;
    const auto format = static_cast<snd_pcm_format_t>(m_format);
    // The physical width counts padding: S24_LE takes 4 bytes, S24_3LE takes 3. For channel 1 of
    // 16-bit stereo, a frame is 4 bytes and the sample starts at byte 2.
    const auto sampleBytes = static_cast<std::size_t>(snd_pcm_format_physical_width(format) / 8);
    const std::size_t frameBytes = sampleBytes * m_channels;
    const std::size_t at = sampleBytes * static_cast<std::size_t>(m_channel);
    m_frames.resize(frames * frameBytes);
    std::size_t done = 0;
    int recoveries = 0;
    while (done < frames) {
        snd_pcm_sframes_t got = snd_pcm_readi(m_pcm, m_frames.data(), frames - done);
        if (got > 0) {
            for (snd_pcm_sframes_t i = 0; i < got; ++i)
                out[done + static_cast<std::size_t>(i)] =
                    Decode(format, m_frames.data() + static_cast<std::size_t>(i) * frameBytes + at);
            done += static_cast<std::size_t>(got);
            continue;
        }
        const int err = static_cast<int>(got);
        // An overrun (or a suspend) loses samples but not the device: start
        // the capture again, a few times at most.
        if ((err == -EPIPE || err == -ESTRPIPE) && ++recoveries <= kMaxRecoveries &&
            snd_pcm_recover(m_pcm, err, 1) == 0) {
            ++m_overruns;
            m_gap = true;
            continue;
        }
        if (err == -EAGAIN || err == -EINTR)
            continue;
        // The text is built before Close, and the frames already read are still returned. With
        // m_pcm null, later calls return 0 at once.
        m_trouble = Name() + ": the capture device went away (" + (got < 0 ? snd_strerror(err) : "no data") + ")";
        Close();
        break;
    }
    return done;
}

void AlsaSource::Generate(float* pascals, std::size_t count)
{
    std::size_t done = 0;
    if (m_converter) {
        std::string why;
        done =
            m_converter->Convert([this](float* out, std::size_t n) { return ReadDevice(out, n); }, pascals, count, why);
        if (!why.empty())
            m_trouble = Name() + ": " + why;
    } else {
        done = ReadDevice(pascals, count);
    }
    for (std::size_t i = 0; i < done; ++i)
        pascals[i] = static_cast<float>(pascals[i] * kPascalsPerFullScale);
    // The caller gets `count` values even when the device delivers fewer or is closed.
    std::fill(pascals + done, pascals + count, 0.0f);
}

std::vector<AlsaCaptureDevice> AlsaSource::CaptureDevices()
{
    snd_lib_error_set_handler(&QuietAlsa);
    std::vector<AlsaCaptureDevice> devices;
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0)
        return devices;
    for (void** h = hints; *h; ++h) {
        char* name = snd_device_name_get_hint(*h, "NAME");
        char* description = snd_device_name_get_hint(*h, "DESC");
        char* io = snd_device_name_get_hint(*h, "IOID");
        // ALSA gives no IOID for a device that works in both directions, so a missing one counts
        // as capture.
        const bool capture = !io || std::strcmp(io, "Input") == 0;
        snd_pcm_t* pcm = nullptr;
        // Opened without blocking, so a device in use elsewhere is left out of the list instead of
        // holding up the scan.
        if (name && capture && snd_pcm_open(&pcm, name, SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) == 0) {
            snd_pcm_hw_params_t* hw = nullptr;
            snd_pcm_hw_params_alloca(&hw);
            AlsaCaptureDevice device;
            device.name = name;
            if (description) {
                device.description = description;
                std::replace(device.description.begin(), device.description.end(), '\n', ' ');
            }
            if (snd_pcm_hw_params_any(pcm, hw) >= 0) {
                // With resampling off, the limits read next are the device's own rates, not what
                // ALSA could convert to.
                snd_pcm_hw_params_set_rate_resample(pcm, hw, 0);
                snd_pcm_hw_params_get_rate_min(hw, &device.minRate, nullptr);
                snd_pcm_hw_params_get_rate_max(hw, &device.maxRate, nullptr);
                snd_pcm_hw_params_get_channels_min(hw, &device.minChannels);
                snd_pcm_hw_params_get_channels_max(hw, &device.maxChannels);
                devices.push_back(std::move(device));
            }
            snd_pcm_close(pcm);
        }
        // The hint strings belong to the caller; std::free accepts the null ones.
        std::free(name);
        std::free(description);
        std::free(io);
    }
    snd_device_name_free_hint(hints);
    return devices;
}
