// tvk7-analyze's pipeline: decode a WAV with libsndfile, analyse it in
// 100 ms chunks, format every interval as CSV.
#include "formats/IntervalCsv.h"
#include "storage/PersistedSettings.h"
#include "tools/analyze/AnalysisRun.h"
#include "tools/analyze/Recording.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <filesystem>
#include <random>
#include <vector>

namespace {

constexpr int kSeconds = 60;

// The same noise at the meter's rate and at 48 kHz, which is converted.
std::filesystem::path MakeNoiseRecording(int rate)
{
    auto p = std::filesystem::temp_directory_path() / ("tvk7-bench-noise-" + std::to_string(rate) + ".wav");
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(p.c_str(), SFM_WRITE, &info);
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.0f, 800.0f);
    std::vector<short> samples(static_cast<std::size_t>(rate));
    for (int s = 0; s < kSeconds; ++s) {
        for (auto& v : samples)
            v = static_cast<short>(std::clamp(noise(rng), -32768.0f, 32767.0f));
        sf_writef_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
    }
    sf_close(f);
    return p;
}

void BM_AnalyzePipeline(benchmark::State& state)
{
    static const std::filesystem::path path44 = MakeNoiseRecording(44100);
    static const std::filesystem::path path48 = MakeNoiseRecording(48000);
    const auto& path = state.range(0) == 48000 ? path48 : path44;
    std::vector<std::int16_t> chunk(kChunkSamples);
    std::size_t bytes = 0;
    for (auto _ : state) {
        Recording recording;
        std::string error;
        if (!recording.Open(path, 0, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        AnalysisRun run(static_cast<float>(PersistedSettings::kDefaultCalibration), {});
        // A read may give less than asked (a converted recording comes in
        // blocks): whole chunks are filled as the program fills them.
        std::size_t filled = 0;
        for (std::size_t n; (n = recording.Read(chunk.data() + filled, chunk.size() - filled)) > 0;) {
            filled += n;
            if (filled < chunk.size())
                continue;
            filled = 0;
            const IntervalRecord& r = run.AddChunk(chunk.data());
            bytes += formats::LevelValues(r).size();
        }
        if (run.Intervals() != 10 * kSeconds) {
            state.SkipWithError("the recording was not read to its end");
            return;
        }
        benchmark::DoNotOptimize(bytes);
    }
    // Seconds of audio per second of work: the real-time factor.
    state.counters["x_realtime"] = benchmark::Counter(
        static_cast<double>(kSeconds) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Real time: a converted recording is read on a thread of its own.
BENCHMARK(BM_AnalyzePipeline)->ArgName("rate")->Arg(44100)->Arg(48000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
