// tvk7-web-demo: the web backend over a stand-in meter, for the browser
// tests and for measuring the server. Prints the address to open, then one
// line per input and jacket action. The Exit box on its screen ends it as
// the meter's Exit does; SIGTERM as a signal does.
#include "host/web/FrameStore.h"
#include "host/web/SystemDeviceRoot.h"
#include "host/web/WebServer.h"
#include "platform/kernel/DeviceFileSystem.h"
#include "tests/e2e/demo/DemoMeter.h"
#include "tests/web/SampleFiles.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const char* kUsage =
    "usage: tvk7-web-demo --root DIR [--listen HOST:PORT] [--token TOKEN] [--require-token] [--tick-ms MS]\n"
    "                     [--samples] [--max-upload BYTES]\n"
    "  --require-token asks for a token made up at start on loopback too.\n"
    "  --samples writes measurement files, the working file and a recording into the device root.\n";

void WriteSamples(const std::filesystem::path& root)
{
    WriteSampleMeasurement(root / "My Documents" / "street.tvk", 5);
    WriteSampleMeasurement(root / "My Documents" / "Jobs" / "office.tvk", 3);
    // This name has spaces, a semicolon, a percent sign and letters outside ASCII, which need
    // escaping in a URL.
    WriteSampleMeasurement(root / "My Documents" / "Zoë's room; 100% (日本).tvk", 2);
    WriteSampleMeasurement(root / "Program Files" / "TVK-7" / "tempdata.tvk", 4);
    // An ofstream does not create missing directories, so this one has to exist before the
    // recording is opened. The recording holds just the four bytes "RIFF".
    std::filesystem::create_directories(root / "Sources");
    std::ofstream(root / "Sources" / "street-30s.wav") << "RIFF";
}

}  // namespace

int main(int argc, char** argv)
{
    // Port 0 lets the system pick a free port, so the address to open is known after Start and is
    // printed then.
    std::string listen = "127.0.0.1:0", token, root;
    int tickMs = 0;
    bool samples = false;
    web::WebServerOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // An option that needs a value but stands last ends the program with status 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tvk7-web-demo: %s wants a value\n%s", a.c_str(), kUsage);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--listen")
            listen = value();
        else if (a == "--token")
            token = value();
        else if (a == "--root")
            root = value();
        else if (a == "--tick-ms")
            tickMs = std::atoi(value().c_str());
        else if (a == "--require-token")
            options.requireToken = true;
        else if (a == "--samples")
            samples = true;
        else if (a == "--max-upload")
            options.maxUpload = std::size_t(std::atoll(value().c_str()));
        else {
            std::fprintf(stderr, "tvk7-web-demo: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    std::string error;
    std::optional<web::ListenAddress> address = web::ListenAddress::Parse(listen, error);
    // Status 2 stands for a wrong command line, status 1 for a root or server that could not be
    // set up.
    if (root.empty() || !address) {
        std::fprintf(stderr, "tvk7-web-demo: %s\n%s", root.empty() ? "--root is needed" : error.c_str(), kUsage);
        return 2;
    }
    if (!DeviceFileSystem::SetRoot(root, &error)) {
        std::fprintf(stderr, "tvk7-web-demo: %s\n", error.c_str());
        return 1;
    }
    if (samples)
        WriteSamples(DeviceFileSystem::Root());

    // Signals are taken by this thread only, so the server's threads run on.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);  // the Exit box
    // New threads inherit the signal mask, so this must come before the meter and the server start
    // theirs. A signal that arrives early stays pending until sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    web::FrameStore frames;
    // Runs on the meter's thread and does no more than send a signal; the main thread does the
    // shutting down.
    DemoMeter meter(frames, stdout, tickMs, [] { ::kill(::getpid(), SIGUSR1); });
    web::SystemDeviceRoot deviceRoot;
    // One meter object fills three ports: input, jacket control and status. It is declared before
    // the server, so it is destroyed after it.
    web::WebServer server(web::WebPorts{&frames, &meter, &meter, &meter, &deviceRoot}, options);
    if (!server.Start(address->host, address->port, token, error)) {
        std::fprintf(stderr, "tvk7-web-demo: %s\n", error.c_str());
        return 1;
    }
    std::printf("listening %s\n", server.Url().c_str());
    std::fflush(stdout);

    int sig = 0;
    sigwait(&signals, &sig);
    // The reason is given before Stop: "exit" for the Exit box, "signal" for SIGINT or SIGTERM.
    server.Ended(sig == SIGUSR1 ? "exit" : "signal");
    server.Stop();
    return 0;
}
