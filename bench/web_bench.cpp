// The web backend: how long a presented frame takes to reach long-polling
// viewers on loopback, what encoding a screen costs, and how fast a
// recording uploads into \Sources (written aside, checked, named).
#include "host/web/FrameStore.h"
#include "host/web/SystemDeviceRoot.h"
#include "host/web/WebServer.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/PngFile.h"
#include "platform/gdi/ScreenMetrics.h"
#include "platform/gdi/Surface.h"
#include "platform/kernel/DeviceFileSystem.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A screen like the meter's: bars, a level readout that changes each frame.
std::shared_ptr<Surface> DrawScreen(int n)
{
    // 0xFFFFFF starts the surface white; only the parts painted below differ from that.
    auto surface = std::make_shared<Surface>(screen::kWidth, screen::kHeight, 0xFFFFFF);
    CDC dc;
    dc.AttachSurface(surface, {0, 0}, Region(surface->Bounds()));
    dc.FillSolidRect(CRect(0, 0, 480, 52), RGB(0, 51, 153));
    dc.FillSolidRect(CRect(0, 588, 480, 640), RGB(0, 51, 153));
    CFont font;
    font.CreatePointFont(160, "Arial");
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    char level[32];
    // The reading climbs by 0.1 with each n and starts over after 300 frames: n = 0 gives 60.0 dB,
    // n = 299 gives 89.9 dB.
    std::snprintf(level, sizeof level, "%.1f dB", 60.0 + (n % 300) * 0.1);
    dc.DrawText(level, CRect(0, 80, 480, 200), DT_CENTER | DT_SINGLELINE);
    // Each bar is 36 pixels wide in a 48 pixel step, standing on y = 560. Its height stays within
    // 0 to 249: for n = 1 and b = 1 it is 7 + 37 = 44. Changing n moves the bars, so successive
    // pictures do not encode alike.
    for (int b = 0; b < 9; ++b)
        dc.FillSolidRect(CRect(30 + b * 48, 560 - ((n * 7 + b * 37) % 250), 66 + b * 48, 560), RGB(40, 160, 60));
    return surface;
}

// The bytes go into a std::string because that is the form the viewers benchmark hands to Publish.
std::string RenderScreen(int n)
{
    std::vector<std::uint8_t> png;
    std::string error;
    PngFile::Encode(*DrawScreen(n), png, &error);
    return std::string(png.begin(), png.end());
}

// What presenting one frame to the web costs the user-interface thread.
// One screen picture to PNG, with the default and with the fast encoder.
void BM_EncodeScreenPng(benchmark::State& state,
                        bool (*encode)(const Surface&, std::vector<std::uint8_t>&, std::string*))
{
    // Drawn before the loop, so only the encoding is timed. Eight different pictures are taken in
    // turn.
    std::vector<std::shared_ptr<Surface>> screens;
    for (int i = 0; i < 8; ++i)
        screens.push_back(DrawScreen(i));
    std::size_t n = 0, bytes = 0;
    for (auto _ : state) {
        // A new vector each round makes the growth of the output buffer part of the measured cost.
        std::vector<std::uint8_t> png;
        std::string error;
        encode(*screens[n++ % screens.size()], png, &error);
        bytes = png.size();
        benchmark::DoNotOptimize(png);
    }
    // The size of the last picture encoded, not an average.
    state.counters["png_bytes"] = double(bytes);
}
BENCHMARK_CAPTURE(BM_EncodeScreenPng, small, &PngFile::Encode)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeScreenPng, fast, &PngFile::EncodeFast)->Unit(benchmark::kMillisecond);

// Publish to arrival in every one of state.range(0) long-polling viewers.
void BM_FrameToViewers(benchmark::State& state)
{
    const int viewers = int(state.range(0));
    web::FrameStore frames;
    web::WebServerOptions options;
    // Eight places more than there are viewers, so the limits do not turn away any of the viewers
    // started here.
    options.maxViewers = options.maxClientConnections = std::size_t(viewers) + 8;
    web::WebServer server(web::WebPorts{&frames, nullptr, nullptr, nullptr, nullptr}, options);
    std::string error;
    // Port 0 leaves the choice of a free port to the system; the clients ask the server for it.
    if (!server.Start("127.0.0.1", 0, "", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Encoded beforehand, so the timed part holds no PNG work.
    std::vector<std::string> pngs;
    for (int i = 0; i < 16; ++i)
        pngs.push_back(RenderScreen(i));
    frames.Publish(pngs[0]);

    // Guards `wanted` and `received`. `quit` is atomic because the viewers read it without the
    // lock.
    std::mutex m;
    std::condition_variable arrived;
    std::uint64_t wanted = 1;
    int received = 0;
    std::atomic<bool> quit{false};
    std::vector<std::thread> threads;
    for (int v = 0; v < viewers; ++v) {
        threads.emplace_back([&] {
            httplib::Client c("127.0.0.1", server.Port());
            c.set_keep_alive(true);  // as browsers do
            c.set_tcp_nodelay(true);
            std::uint64_t have = 0;
            while (!quit) {
                // The request names the last frame this viewer has and is answered with a later
                // one. After a failure or another status the same number is asked for again, so no
                // frame is counted by mistake.
                auto r = c.Get(("/api/frame?after=" + std::to_string(have)).c_str());
                if (!r || r->status != 200)
                    continue;
                have = std::stoull(r->get_header_value("X-Frame"));
                std::lock_guard lock(m);
                // A reply that carries a frame older than the round's does not count towards it.
                if (have >= wanted)
                    ++received;
                arrived.notify_all();
            }
        });
    }
    {
        // Timing begins only once each viewer has fetched the first frame, which keeps connection
        // set-up out of the figures.
        std::unique_lock lock(m);
        arrived.wait(lock, [&] { return received >= viewers; });
    }
    std::size_t i = 1;
    for (auto _ : state) {
        {
            // The count is cleared and the target raised before Publish. Done afterwards, this
            // could wipe out an arrival already counted, and the wait below would not end.
            std::lock_guard lock(m);
            received = 0;
            wanted = frames.Newest().number + 1;
        }
        auto start = std::chrono::steady_clock::now();
        frames.Publish(pngs[i++ % pngs.size()]);
        std::unique_lock lock(m);
        arrived.wait(lock, [&] { return received >= viewers; });
        // Measured up to the moment this thread wakes after the last viewer has counted itself.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // `quit` is set first, then one more frame releases the viewers still waiting in a poll, so
    // that they see it and end. The threads use this function's locals by reference and must be
    // joined before it returns.
    quit = true;
    frames.Publish("last");
    server.Stop();
    for (auto& t : threads)
        t.join();
    state.counters["png_bytes"] = double(pngs[1].size());
}
BENCHMARK(BM_FrameToViewers)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(100)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A 16-bit mono WAV of state.range(0) MiB sent to POST /api/sources on
// loopback, to its 201: stored, read through by the jacket's reader,
// renamed into place.
void BM_UploadRecording(benchmark::State& state)
{
    const std::size_t bytes = std::size_t(state.range(0)) * 1024 * 1024;
    // mkdtemp writes the final name over the X's, so the string has to be writable.
    std::string dir = (std::filesystem::temp_directory_path() / "tvk-upload-bench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string error;
    if (!DeviceFileSystem::SetRoot(dir, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::string wav = "RIFF";
    // Appends the low n bytes of v, lowest first, as RIFF wants: put(16, 4) gives 10 00 00 00 in
    // hex.
    auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            wav += char((v >> (8 * i)) & 0xFF);
    };
    // The headers take 44 bytes, so the whole file is exactly `bytes` long: for 1 MiB, 1048576 -
    // 44 = 1048532 bytes of samples.
    const std::uint32_t data = std::uint32_t(bytes - 44);
    put(36 + data, 4);
    wav += "WAVEfmt ";
    // The format chunk as five 32-bit words, two of them holding a pair of 16-bit fields: PCM with
    // one channel, and 2 bytes per frame with 16 bits per sample. 88200 is 44100 * 2 bytes per
    // second.
    for (std::uint32_t v : {16u, 1u | (1u << 16), 44100u, 88200u, 2u | (16u << 16)})
        put(v, 4);
    wav += "data";
    put(data, 4);
    // A square wave of 8000 either way that flips every 50 samples, which makes 441 Hz at this
    // rate.
    for (std::size_t i = 0; i < data / 2; ++i)
        put(std::uint32_t(std::int16_t(8000 * ((i / 50) % 2 ? 1 : -1))) & 0xFFFF, 2);

    web::FrameStore frames;
    web::SystemDeviceRoot root;
    web::WebServerOptions options;
    options.jacketRate = 0;
    web::WebServer server(web::WebPorts{&frames, nullptr, nullptr, nullptr, &root}, options);
    if (!server.Start("127.0.0.1", 0, "", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    httplib::Client c("127.0.0.1", server.Port());
    c.set_read_timeout(60, 0);
    int n = 0;
    for (auto _ : state) {
        // The running number gives each upload a name of its own, so none meets a file left by an
        // earlier round.
        auto r =
            c.Post(("/api/sources?name=take-" + std::to_string(n++) + ".wav").c_str(), wav, "application/octet-stream");
        if (!r || r->status != 201) {
            state.SkipWithError(r ? r->body.c_str() : "no answer");
            break;
        }
    }
    // Stopped before the folder is removed, so the server is no longer at work in it.
    server.Stop();
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
    std::filesystem::remove_all(dir);
}
// Real time, because much of the work is done on the server's threads and this thread's CPU time
// would not show it.
BENCHMARK(BM_UploadRecording)->Arg(1)->Arg(16)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
