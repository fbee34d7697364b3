// Makes the demo recording of `make run`: 30 s of the jacket's street scene
// through its microphone input at 0 dB gain, so that the meter's default
// calibration of 42.8 dB reads the scene's true levels.
#include "jacket/SignalSource.h"
#include "jacket/Transducer.h"
#include "tools/cli/Diagnostics.h"
#include "tools/cli/ExitCodes.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    constexpr int kSeconds = 30;
    const cli::Diagnostics say("tvk7-make-demo");
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--version")
        return say.Version();
    if (first == "--help" || first == "-h") {
        std::printf("usage: tvk7-make-demo OUTPUT.wav\n\nWrites 30 s of the street scene as heard by the jacket's "
                    "microphone.\n");
        return cli::kSuccess;
    }
    // A single "-" is taken as a name; anything longer that starts with a dash is an unknown
    // option. The version and help options were answered before this, so they work with further
    // arguments as well.
    if (argc != 2 || (first.size() > 1 && first[0] == '-'))
        return say.Usage(argc != 2 ? "one output file is needed (usage: tvk7-make-demo OUTPUT.wav)"
                                   : "unknown option " + first);
    std::string error;
    auto scene = SignalSource::Create("scene:street", error);
    if (!scene) {
        std::fprintf(stderr, "tvk7-make-demo: %s\n", error.c_str());
        return 2;
    }
    Transducer microphone(Transducer::kMicrophone, SignalSource::kDefaultSeed);

    // The whole recording is held in memory. The cast makes the multiplication by the seconds run
    // in size_t.
    std::vector<float> pascals(static_cast<std::size_t>(SignalSource::kSampleRate) * kSeconds);
    scene->Generate(pascals.data(), pascals.size());
    std::vector<short> samples(pascals.size());
    // Clamped before the conversion, so a loud peak is cut off instead of wrapping round: 40000
    // counts become 32767. The limits are whole numbers, so rounding cannot leave the range.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<short>(std::lround(std::clamp(microphone.Counts(pascals[i]), -32768.0, 32767.0)));

    SF_INFO info{};
    // For writing, libsndfile takes the format from info, so these must be set before sf_open.
    info.samplerate = SignalSource::kSampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(argv[1], SFM_WRITE, &info);
    if (!out) {
        // A failed open gives no handle, and the null pointer asks for the error of that open.
        std::fprintf(stderr, "tvk7-make-demo: %s: %s\n", argv[1], sf_strerror(nullptr));
        return 2;
    }
    bool ok = sf_writef_short(out, samples.data(), static_cast<sf_count_t>(samples.size())) ==
        static_cast<sf_count_t>(samples.size());
    // sf_close stands first so that it runs even after a short write. Its result counts too, as
    // closing can still fail to finish the file.
    ok = sf_close(out) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "tvk7-make-demo: %s: write failed\n", argv[1]);
        return 2;
    }
    return 0;
}
