// A capture device for the tests, loaded by alsa-lib as an external PCM
// plugin: it offers one rate, format and channel count, plays a raw file of
// frames in that format in a loop, and on request overruns once or goes
// away while a file it watches is missing. alsa-lib itself does the rest:
// the configuration, the parameters' refinement, the ring buffer, the
// overrun state and its recovery.
//
//   pcm.NAME {
//       type tvktest
//       infile PATH        raw interleaved frames, looped
//       rate N             the one rate offered
//       format NAME        the one format offered (S16_LE, S24_3LE, FLOAT_LE, ...)
//       channels N         the one channel count offered
//       [xrun_after N]     one overrun after N frames were captured
//       [present PATH]     the device is there while PATH exists
//   }
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct TestCapture {
    snd_pcm_ioplug_t io{};
    std::vector<char> frames;  // the infile
    std::size_t at = 0;        // the next byte of it
    std::string present;
    long xrunAfter = 0;
    long captured = 0;
    bool overran = false;
};

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

TestCapture* Of(snd_pcm_ioplug_t* io) { return static_cast<TestCapture*>(io->private_data); }

int Start(snd_pcm_ioplug_t*) { return 0; }
int Stop(snd_pcm_ioplug_t*) { return 0; }

// Always half a buffer ahead of the reader: captured data is there at once.
snd_pcm_sframes_t Pointer(snd_pcm_ioplug_t* io)
{
    TestCapture* t = Of(io);
    if (t->xrunAfter > 0 && !t->overran && t->captured >= t->xrunAfter) {
        t->overran = true;
        return -EPIPE;
    }
    return static_cast<snd_pcm_sframes_t>((io->appl_ptr + io->buffer_size / 2) % io->buffer_size);
}

snd_pcm_sframes_t Transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas, snd_pcm_uframes_t offset,
                           snd_pcm_uframes_t size)
{
    TestCapture* t = Of(io);
    if (!t->present.empty() && !Exists(t->present))
        return -ENODEV;
    const std::size_t frameBytes =
        static_cast<std::size_t>(snd_pcm_format_physical_width(io->format) / 8) * io->channels;
    auto* out = static_cast<char*>(areas[0].addr) + (areas[0].first + areas[0].step * offset) / 8;
    for (snd_pcm_uframes_t i = 0; i < size; ++i) {
        if (t->at + frameBytes > t->frames.size())
            t->at = 0;
        std::memcpy(out + i * frameBytes, t->frames.data() + t->at, frameBytes);
        t->at += frameBytes;
    }
    t->captured += static_cast<long>(size);
    return static_cast<snd_pcm_sframes_t>(size);
}

int Close(snd_pcm_ioplug_t* io)
{
    TestCapture* t = Of(io);
    ::close(io->poll_fd);
    delete t;
    return 0;
}

const snd_pcm_ioplug_callback_t kCallbacks = [] {
    snd_pcm_ioplug_callback_t c{};
    c.start = Start;
    c.stop = Stop;
    c.pointer = Pointer;
    c.transfer = Transfer;
    c.close = Close;
    return c;
}();

}  // namespace

extern "C" SND_PCM_PLUGIN_DEFINE_FUNC(tvktest)
{
    (void)root;  // the whole configuration: this device needs only its own
    std::string infile, present, formatName;
    long rate = 0, channels = 0, xrunAfter = 0;
    snd_config_iterator_t i, next;
    snd_config_for_each(i, next, conf)
    {
        snd_config_t* n = snd_config_iterator_entry(i);
        const char* id = nullptr;
        if (snd_config_get_id(n, &id) < 0)
            continue;
        std::string key = id;
        const char* text = nullptr;
        if (key == "comment" || key == "type" || key == "hint")
            continue;
        if ((key == "infile" || key == "present" || key == "format") && snd_config_get_string(n, &text) >= 0) {
            (key == "infile" ? infile : key == "present" ? present : formatName) = text;
            continue;
        }
        if (key == "rate" && snd_config_get_integer(n, &rate) >= 0)
            continue;
        if (key == "channels" && snd_config_get_integer(n, &channels) >= 0)
            continue;
        if (key == "xrun_after" && snd_config_get_integer(n, &xrunAfter) >= 0)
            continue;
        SNDERR("tvktest: unknown or bad field %s", id);
        return -EINVAL;
    }
    snd_pcm_format_t format = snd_pcm_format_value(formatName.c_str());
    if (stream != SND_PCM_STREAM_CAPTURE || infile.empty() || rate <= 0 || channels <= 0 ||
        format == SND_PCM_FORMAT_UNKNOWN)
        return -EINVAL;
    if (!present.empty() && !Exists(present))
        return -ENODEV;
    std::ifstream in(infile, std::ios::binary);
    if (!in)
        return -ENOENT;
    auto* t = new TestCapture;
    t->frames.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    t->present = present;
    t->xrunAfter = xrunAfter;
    if (t->frames.empty()) {
        delete t;
        return -EINVAL;
    }
    t->io.version = SND_PCM_IOPLUG_VERSION;
    t->io.name = "TVK-7 test capture";
    t->io.callback = &kCallbacks;
    t->io.private_data = t;
    // Always readable: the data is there whenever the reader asks.
    t->io.poll_fd = ::eventfd(1, EFD_CLOEXEC);
    t->io.poll_events = POLLIN;
    int err = snd_pcm_ioplug_create(&t->io, name, stream, mode);
    if (err < 0) {
        ::close(t->io.poll_fd);
        delete t;
        return err;
    }
    const unsigned int access[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
    const unsigned int formats[] = {static_cast<unsigned int>(format)};
    const auto frameBytes =
        static_cast<unsigned int>(snd_pcm_format_physical_width(format) / 8 * static_cast<int>(channels));
    if ((err = snd_pcm_ioplug_set_param_list(&t->io, SND_PCM_IOPLUG_HW_ACCESS, 1, access)) < 0 ||
        (err = snd_pcm_ioplug_set_param_list(&t->io, SND_PCM_IOPLUG_HW_FORMAT, 1, formats)) < 0 ||
        (err = snd_pcm_ioplug_set_param_minmax(&t->io, SND_PCM_IOPLUG_HW_CHANNELS, static_cast<unsigned int>(channels),
                                               static_cast<unsigned int>(channels))) < 0 ||
        (err = snd_pcm_ioplug_set_param_minmax(&t->io, SND_PCM_IOPLUG_HW_RATE, static_cast<unsigned int>(rate),
                                               static_cast<unsigned int>(rate))) < 0 ||
        (err = snd_pcm_ioplug_set_param_minmax(&t->io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64 * frameBytes,
                                               65536 * frameBytes)) < 0 ||
        (err = snd_pcm_ioplug_set_param_minmax(&t->io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64)) < 0) {
        snd_pcm_ioplug_delete(&t->io);
        return err;
    }
    *pcmp = t->io.pcm;
    return 0;
}

SND_PCM_PLUGIN_SYMBOL(tvktest)
