// tvk7-tone: a steady sine as a 16-bit recording, to measure the analyzer's
// band levels and responses with tvk7-analyze (see tools/band-figures.sh).
#include "tools/cli/ArgumentList.h"
#include "tools/cli/DecimalNumber.h"
#include "tools/cli/Diagnostics.h"
#include "tools/cli/ExitCodes.h"
#include "tools/cli/OutputFile.h"
#include "tools/cli/TemporaryFiles.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

const cli::Diagnostics g_say("tvk7-tone");

const char* const kUsage =
    "usage: tvk7-tone OUTPUT.wav HZ [--amplitude COUNTS] [--seconds S] [--dc COUNTS] [--rate HZ]\n"
    "\n"
    "Writes a sine of HZ (below half the rate) at COUNTS peak (default 10000) for S\n"
    "seconds (default 30), on an offset of --dc counts (default 0), rounded to 16\n"
    "bits, at --rate samples a second (default 44100). OUTPUT.wav - is standard\n"
    "output; an older file is replaced only by a whole new one.\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 written; 1 the file cannot be written; 2 a command-line error.\n";

}  // namespace

// The arguments are checked in full before the output is opened, so a mistake in them touches no
// file. The sine is then computed and written in blocks, and the finished file is committed to its
// name only after libsndfile has closed it.
int main(int argc, char** argv)
{
    std::vector<std::string> positional;
    double amplitude = 10000, seconds = 30, dc = 0, rate = 44100;
    std::string error;
    cli::ArgumentList args(std::vector<std::string>(argv + 1, argv + argc));
    while (args.Next()) {
        const std::string& a = args.Current();
        if (!args.IsOption()) {
            positional.push_back(a);
            continue;
        }
        if ((a == "--help" || a == "-h" || a == "--version") && !args.NoValue(error))
            return g_say.Usage(error);
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return cli::kSuccess;
        }
        if (a == "--version")
            return g_say.Version();
        double* target = a == "--amplitude" ? &amplitude
            : a == "--seconds"              ? &seconds
            : a == "--dc"                   ? &dc
            : a == "--rate"                 ? &rate
                                            : nullptr;
        if (!target)
            return g_say.Usage("unknown option " + a);
        // The range depends on the option: 0 to 32767 for --amplitude, 0 to 36000 for --seconds,
        // -32768 to 32767 for --dc and 1000 to 384000 for --rate.
        double low = a == "--dc" ? -32768.0 : a == "--rate" ? 1000.0 : 0.0;
        double high = a == "--seconds" ? 36000.0 : a == "--rate" ? 384000.0 : 32767.0;
        if (!args.Decimal(*target, error))
            return g_say.Usage(error);
        // Written as "not inside" because comparisons with NaN are false: a NaN is refused here,
        // while "below low or above high" would let it pass.
        if (!(*target >= low && *target <= high))
            return g_say.Usage(a + ": " + std::to_string(*target) + " is out of range");
    }
    if (positional.size() != 2)
        return g_say.Usage("an output file and a frequency are needed");
    const std::string& path = positional[0];
    // The file holds a whole number of samples a second, so the rate is rounded first and the
    // frequency limit, length and phase step all use the rounded one.
    const int sampleRate = static_cast<int>(std::lround(rate));
    double hz = 0;
    // Both ends are excluded: at 44100 a frequency of 22050 is refused, since its samples would
    // all fall on the sine's zero crossings.
    if (!cli::ParseDecimal(positional[1], hz) || !(hz > 0 && hz < sampleRate / 2.0))
        return g_say.Usage("\"" + positional[1] + "\" is not a frequency below half the rate");
    // 64 bits are needed before the limit is checked: 36000 s at 384000 Hz are 13824000000 frames.
    const auto frames = static_cast<long long>(std::llround(seconds * sampleRate));
    // The sizes in a WAV file's header are 32 bits: the RIFF chunk holds
    // 36 bytes of header and the 16-bit samples.
    constexpr long long kMaxFrames = (0xFFFFFFFFLL - 36) / 2;
    if (frames > kMaxFrames) {
        char most[64];
        // Rounded down, so that the length in the message is itself accepted: at 384000 Hz it says
        // 5592.4 s, which is 2147481600 frames and below the limit of 2147483629.
        std::snprintf(most, sizeof most, "at most %.1f s at %d Hz", std::floor(10.0 * kMaxFrames / sampleRate) / 10,
                      sampleRate);
        return g_say.Usage(std::string("too long for a WAV file: ") + most);
    }
    cli::TemporaryFiles::RemoveOnSignals();
    cli::OutputFile target;
    if (!target.Open(path, error))
        return g_say.Fail(error);

    SF_INFO info{};
    info.samplerate = sampleRate;
    // One channel, so a frame is one 2-byte sample, which kMaxFrames counts on.
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(target.WritePath().c_str(), SFM_WRITE, &info);
    if (!out)
        return g_say.Fail(target.Name() + ": " + sf_strerror(nullptr));
    // Radians from one sample to the next, about 0.1425 for 1000 Hz at 44100.
    const double step = 2.0 * std::numbers::pi * hz / sampleRate;
    std::vector<short> block(44100);
    bool ok = true;
    // The last block may be short: 100000 frames go out as 44100, 44100 and 11800. With 0 seconds
    // the loop does not run and the file has a header and no samples.
    for (long long done = 0; done < frames && ok;) {
        long long n = std::min<long long>(frames - done, static_cast<long long>(block.size()));
        for (long long i = 0; i < n; ++i) {
            // The phase from the sample index, so that long tones do not drift.
            double v = dc + amplitude * std::sin(step * static_cast<double>(done + i));
            // Limited before the conversion, so a peak beyond 16 bits is clipped and does not
            // wrap: 33767 becomes 32767 and not -31769.
            block[static_cast<std::size_t>(i)] =
                static_cast<short>(std::lround(std::fmin(32767.0, std::fmax(-32768.0, v))));
        }
        ok = sf_writef_short(out, block.data(), n) == n;
        done += n;
    }
    // sf_close stands first so that it runs even after a failed write. It also completes the
    // header, so its result counts as much as the writes'.
    ok = sf_close(out) == 0 && ok;
    if (!ok)
        return g_say.Fail(target.Name() + ": write failed");
    if (!target.Commit(error))
        return g_say.Fail(error);
    return cli::kSuccess;
}
