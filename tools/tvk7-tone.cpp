// tvk7-tone: a steady sine as a 16-bit 44 100 Hz recording, to measure the
// analyzer's band levels and responses with tvk7-analyze (see
// tools/band-figures.sh).
#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;

const char* const kUsage = "usage: tvk7-tone OUTPUT.wav HZ [--amplitude COUNTS] [--seconds S] [--dc COUNTS]\n"
                           "  a sine of HZ (0 < HZ < 22050) at COUNTS peak (default 10000) for S seconds\n"
                           "  (default 30), on an offset of --dc counts (default 0), rounded to 16 bits\n";

bool Number(const char* text, double low, double high, double& out)
{
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !(v >= low && v <= high))
        return false;
    out = v;
    return true;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "tvk7-tone: %s\n\n%s", message.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Fail("an output file and a frequency are needed");
    double hz = 0, amplitude = 10000, seconds = 30, dc = 0;
    if (!Number(argv[2], 1e-3, kRate / 2.0 - 1e-3, hz))
        return Fail(std::string("\"") + argv[2] + "\" is not a frequency below 22050 Hz");
    for (int i = 3; i < argc; i += 2) {
        std::string option = argv[i];
        if (i + 1 >= argc)
            return Fail(option + " needs a value");
        double* target = option == "--amplitude" ? &amplitude
            : option == "--seconds"              ? &seconds
            : option == "--dc"                   ? &dc
                                                 : nullptr;
        double high = option == "--seconds" ? 36000.0 : 32767.0;
        double low = option == "--dc" ? -32768.0 : 0.0;
        if (!target)
            return Fail("unknown option " + option);
        if (!Number(argv[i + 1], low, high, *target))
            return Fail(option + ": \"" + argv[i + 1] + "\" is out of range");
    }

    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(argv[1], SFM_WRITE, &info);
    if (!out)
        return Fail(std::string(argv[1]) + ": " + sf_strerror(nullptr));
    const auto frames = static_cast<long long>(std::llround(seconds * kRate));
    const double step = 2.0 * std::numbers::pi * hz / kRate;
    std::vector<short> block(44100);
    bool ok = true;
    for (long long done = 0; done < frames && ok;) {
        long long n = std::min<long long>(frames - done, static_cast<long long>(block.size()));
        for (long long i = 0; i < n; ++i) {
            // The phase from the sample index, so that long tones do not drift.
            double v = dc + amplitude * std::sin(step * static_cast<double>(done + i));
            block[static_cast<std::size_t>(i)] =
                static_cast<short>(std::lround(std::fmin(32767.0, std::fmax(-32768.0, v))));
        }
        ok = sf_writef_short(out, block.data(), n) == n;
        done += n;
    }
    ok = sf_close(out) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "tvk7-tone: %s: write failed\n", argv[1]);
        return 2;
    }
    return 0;
}
