/*
 * Opens a file or standard input through libsndfile and delivers one channel as 16-bit samples at
 * the required rate. Open settles which way Read will go: a file at another rate is converted on a
 * Prefetcher's thread, a floating-point file is scaled here, and the rest are read directly as
 * 16-bit samples. Read is called until it returns 0, and then the error text tells a failure from
 * the end. While the thread runs, the file, the converter and the error belong to it.
 */
#include "tools/analyze/Recording.h"

#include "analysis/ClipNote.h"

#include "tools/cli/Diagnostics.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr std::size_t kBlock = 8192;

// Full scale 1.0 maps to 32768, so 0.5 gives 16384 and 1.0 is clamped to 32767. Clamping comes
// before the cast because a larger value would not fit in 16 bits. NaN would pass both
// comparisons; ReadFloats has replaced it by then.
std::int16_t ToSample(float v)
{
    float scaled = v * 32768.0f;
    if (scaled >= 32767.0f)
        return 32767;
    if (scaled <= -32768.0f)
        return -32768;
#if defined(__x86_64__)
    // lrintf's rounding (to nearest, ties to even) in one instruction: the
    // library call costs more than the conversion around it.
    return static_cast<std::int16_t>(_mm_cvtss_si32(_mm_set_ss(scaled)));
#else
    return static_cast<std::int16_t>(std::lrintf(scaled));
#endif
}

// Little-endian, as RIFF stores its sizes. The top byte is made unsigned before the shift so that
// it cannot run into the sign bit of an int.
std::uint32_t U32(const unsigned char* b) { return b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t(b[3]) << 24); }

// The frames a WAV file's data chunk declares, from its RIFF header; -1 for
// another kind of file, a stream's "unknown" length or a header that does
// not say.
std::int64_t WavDeclaredFrames(int fd)
{
    // Bounds the walk, so a header made of very many small chunks ends in -1 instead of a long
    // scan.
    constexpr int kMaxChunks = 64;
    constexpr std::uint32_t kUnknownLength = 0xFFFFFFFF;
    unsigned char head[12];
    // pread leaves the descriptor's position alone, so libsndfile still starts at the first byte
    // afterwards.
    if (::pread(fd, head, sizeof head, 0) != sizeof head || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return -1;
    std::uint32_t blockAlign = 0;
    off_t at = 12;
    for (int i = 0; i < kMaxChunks; ++i) {
        unsigned char chunk[8];
        if (::pread(fd, chunk, sizeof chunk, at) != sizeof chunk)
            return -1;
        const std::uint32_t size = U32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[14];
            if (size < sizeof fmt || ::pread(fd, fmt, sizeof fmt, at + 8) != sizeof fmt)
                return -1;
            blockAlign = fmt[12] | (fmt[13] << 8);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (blockAlign == 0 || size == 0 || size == kUnknownLength)
                return -1;
            // Bytes divided by bytes per frame: 400 bytes of 16-bit stereo, 4 per frame, are 100
            // frames. The format chunk must have come first, or blockAlign is still 0.
            return size / blockAlign;
        }
        // Chunks are padded to an even length and the padding is not in the size: a chunk of size
        // 5 takes 8 + 5 + 1 = 14 bytes.
        at += 8 + static_cast<off_t>(size) + (size & 1);
    }
    return -1;
}

}  // namespace

Recording::~Recording()
{
    m_prefetcher.reset();  // the thread may still be reading the file
    if (m_file)
        sf_close(m_file);
}

bool Recording::Open(const std::string& argument, int channel, std::string& error)
{
    const bool standardInput = argument == "-";
    m_name = standardInput ? "standard input" : argument;
    int fd = standardInput ? STDIN_FILENO : ::open(argument.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = m_name + ": " + cli::Reason(errno);
        return false;
    }
    struct stat st {};
    // Opening a directory for reading succeeds on POSIX systems, so it has to be detected here to
    // get a clear message.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        if (!standardInput)
            ::close(fd);
        error = m_name + ": is a directory";
        return false;
    }
    if (!standardInput && S_ISREG(st.st_mode))
        m_declaredFrames = WavDeclaredFrames(fd);
    SF_INFO info{};
    // The last argument decides who closes the descriptor: sf_close does for a file opened here,
    // but leaves standard input open.
    m_file = sf_open_fd(fd, SFM_READ, &info, standardInput ? SF_FALSE : SF_TRUE);
    if (!m_file) {
        error = m_name + ": not a recording libsndfile can read (" + sf_strerror(nullptr) + ")";
        return false;
    }
    if (channel < 0 || channel >= info.channels) {
        error = m_name + ": has " + std::to_string(info.channels) + " channel" + (info.channels == 1 ? "" : "s") +
            ", no channel " + std::to_string(channel) + " (channels count from 0)";
        return false;
    }
    if (const char* comment = sf_get_string(m_file, SF_STR_COMMENT))
        m_noteCalibration = ClipCalibration(comment);
    m_rate = info.samplerate;
    // The resampler exists only when the rates differ, and its presence is what sends Read down
    // the threaded path.
    if (m_rate != kRequiredRate) {
        m_resampler = std::make_unique<Resampler>();
        std::string why;
        if (!m_resampler->Start(m_rate, kRequiredRate, why)) {
            error = m_name + ": " + why;
            return false;
        }
    }
    int subtype = info.format & SF_FORMAT_SUBMASK;
    // By default libsndfile does not scale floating-point data to the 16-bit range in
    // sf_readf_short, so these files are read as floats and scaled by ToSample.
    m_floatSamples = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
    m_channel = channel;
    m_channels = info.channels;
    // A stream may not know its length (libsndfile then gives 0 or the
    // largest count).
    if (info.frames > 0 && info.frames < SF_COUNT_MAX / kRequiredRate) {
        m_frames = m_rate == kRequiredRate ? info.frames : info.frames * kRequiredRate / m_rate;
        m_declaredFrames = std::max<std::int64_t>(m_declaredFrames, info.frames);
    }
    return true;
}

std::size_t Recording::ReadFloats(float* out, std::size_t count)
{
    const auto channels = static_cast<std::size_t>(m_channels);
    m_floats.resize(count * channels);
    sf_count_t n = sf_readf_float(m_file, m_floats.data(), static_cast<sf_count_t>(count));
    if (n <= 0) {
        // A count of 0 can mean the end or a failure; sf_error separates them, and m_error stays
        // empty at a plain end.
        if (sf_error(m_file) != SF_ERR_NO_ERROR)
            m_error = sf_strerror(m_file);
        return 0;
    }
    const auto frames = static_cast<std::size_t>(n);
    m_framesRead += n;
    const auto channel = static_cast<std::size_t>(m_channel);
    for (std::size_t i = 0; i < frames; ++i) {
        float v = m_floats[i * channels + channel];
        // Replaced before conversion, where a single NaN or infinity could spread to neighbouring
        // samples. NaN becomes silence and infinities full scale of their sign, and each one is
        // counted.
        if (!std::isfinite(v)) {
            ++m_nonFinite;
            v = std::isnan(v) ? 0.0f : v > 0 ? 1.0f : -1.0f;
        }
        out[i] = v;
    }
    return frames;
}

std::size_t Recording::ReadResampled(std::int16_t* out, std::size_t count)
{
    m_block.resize(kBlock);
    // Converts input blocks until enough output is waiting or the input ends. Samples already
    // taken are removed first, so the buffer does not grow with the length of the recording.
    while (m_converted.size() - m_convertedTaken < count && !m_inputEnded) {
        if (m_convertedTaken > 0) {
            m_converted.erase(m_converted.begin(), m_converted.begin() + static_cast<std::ptrdiff_t>(m_convertedTaken));
            m_convertedTaken = 0;
        }
        std::size_t n = ReadFloats(m_block.data(), m_block.size());
        // Checked before the count is used, since ReadFloats returns 0 on failure too and that
        // must not pass for the end of the input.
        if (!m_error.empty())
            return 0;
        m_inputEnded = n == 0;
        std::string why;
        // The last call passes no samples with the end flag set, which tells the converter that
        // nothing more follows.
        if (!m_resampler->Convert(m_block.data(), n, m_inputEnded, m_converted, why)) {
            m_error = why;
            return 0;
        }
    }
    std::size_t n = std::min(count, m_converted.size() - m_convertedTaken);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = ToSample(m_converted[m_convertedTaken + i]);
    m_convertedTaken += n;
    return n;
}

std::size_t Recording::Read(std::int16_t* out, std::size_t count)
{
    if (!m_file)
        return 0;
    // Conversion costs about as much as the analysis: it runs beside it.
    // The file, the converter and the error are then the thread's until
    // the end.
    if (m_resampler) {
        // The thread starts at the first Read, not in Open. Its source holds this object's
        // address, so the Recording must stay in place while the prefetcher exists.
        if (!m_prefetcher)
            m_prefetcher =
                std::make_unique<Prefetcher>([this](std::int16_t* to, std::size_t n) { return ReadResampled(to, n); });
        return m_prefetcher->Read(out, count);
    }
    if (!m_error.empty())
        return 0;
    if (m_floatSamples) {
        // Borrows the converter's buffer as scratch space; it is free because this path is taken
        // only without a resampler.
        std::vector<float>& values = m_converted;
        values.resize(count);
        std::size_t n = ReadFloats(values.data(), count);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = ToSample(values[i]);
        return n;
    }
    const auto channels = static_cast<std::size_t>(m_channels);
    m_interleaved.resize(count * channels);
    sf_count_t n = sf_readf_short(m_file, m_interleaved.data(), static_cast<sf_count_t>(count));
    if (n <= 0) {
        if (sf_error(m_file) != SF_ERR_NO_ERROR)
            m_error = sf_strerror(m_file);
        return 0;
    }
    const auto frames = static_cast<std::size_t>(n);
    m_framesRead += n;
    const auto channel = static_cast<std::size_t>(m_channel);
    // Samples are interleaved by frame: with two channels, frame 2 of channel 1 is at index 2 * 2
    // + 1 = 5.
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = m_interleaved[i * channels + channel];
    return frames;
}
