/*
 * Runs the program on the calling thread, which becomes the user-interface thread: the arguments
 * are checked first, then the device root is made and locked, settings are loaded, the jacket and
 * display are put in place, and AfxWinMain keeps control until the application quits. The threads
 * that take signals and play the script reach the windows through the UiMessageQueue. Shutdown
 * then ends the recorder, the publisher, the script, the signal thread, the sampling and the
 * server, in that order. Locals are destroyed in reverse, so where one of them points to another,
 * the one pointed to must stay declared first.
 */
#include "host/Tvk7Main.h"

#include "host/CrashLeftovers.h"
#include "host/EventRecorder.h"
#include "host/HeadlessBackend.h"
#include "host/HostOptions.h"
#include "host/JacketHost.h"
#include "host/RootLock.h"
#include "host/ScriptPlayer.h"
#include "host/UiCalibrationDesk.h"
#include "host/WebDisplay.h"
#include "host/web/DosimeterPort.h"
#include "host/web/JacketPort.h"
#include "host/web/MeterHistoryPort.h"
#include "host/web/SystemDeviceRoot.h"
#include "host/web/TriggerPort.h"
#include "host/web/WebServer.h"
#include "meter/MeterCore.h"
#include "platform/afx/CWinApp.h"
#include "platform/kernel/DeviceFileSystem.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/UiMessageQueue.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowManager.h"
#include "res/tables/TvkResources.h"
#include "storage/DosimeterSettingsFile.h"
#include "storage/TriggerSettingsFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <pthread.h>
#include <sstream>
#include <thread>

namespace {

// Exit codes, as the batch tools use them.
constexpr int kFileError = 1;
// Also the result when the jacket cannot be created or the publisher cannot be started.
constexpr int kUsageError = 2;

// One set for both uses: Tvk7Main blocks these signals and the closer waits for them. A signal
// missing from the mask would take its default action and kill the process before sigwait saw it.
// SIGUSR2 is there for the closer's own ending.
sigset_t Signals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGUSR2);
    return set;
}

// Ends the program cleanly on SIGINT or SIGTERM: the main window is closed
// as Exit would close it. The signals are taken by one thread with sigwait,
// so nothing runs in a signal handler.
class SignalCloser {
public:
    explicit SignalCloser(std::shared_ptr<UiMessageQueue> ui)
    {
        // Filled before the thread starts, because the thread reads it at once.
        m_set = Signals();
        m_thread = std::thread([this, ui] {
            int sig = 0;
            while (sigwait(&m_set, &sig) == 0) {
                if (sig == SIGUSR2)
                    return;  // the program is ending by itself
                // Set before the close is queued, so the flag is already true when AfxWinMain
                // returns because of it.
                m_signalled = true;
                // Window calls belong to the user-interface thread, so the close is handed over.
                // The inner function captures nothing and may run after the closer is gone.
                // Without a main window there is nothing to close, and the message loop is told to
                // quit instead.
                ui->RunWhenIdle([] {
                    if (CWnd* main = AfxGetMainWnd())
                        main->PostMessage(WM_CLOSE);
                    else
                        ::PostQuitMessage(0);
                });
            }
        });
    }
    ~SignalCloser()
    {
        // Sent to this one thread. As the signal is blocked it stays pending until sigwait takes
        // it, so it is not lost if the thread is busy with another signal. The join comes before
        // m_set and m_signalled are destroyed, as the thread uses both.
        pthread_kill(m_thread.native_handle(), SIGUSR2);
        m_thread.join();
    }
    // Whether the program was told to end from outside.
    bool Signalled() const { return m_signalled; }

private:
    std::atomic<bool> m_signalled{false};
    sigset_t m_set;
    std::thread m_thread;
};

}  // namespace

int Tvk7Main(int argc, char** argv, std::function<web::MeterState()> sampleMeter, CMeterCore* meter, FleetHooks fleet,
             CalibratorChecker checkCalibrator)
{
    // Blocked before any thread starts, so that every thread inherits the
    // mask and the signals reach only the closer's sigwait.
    sigset_t signals = Signals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = HostOptions::Parse(args, &error);
    if (!options) {
        std::cerr << "tvk7: " << error << "\nTry 'tvk7 --help' for more information.\n";
        return kUsageError;
    }
    // Help, version and the device list are answered before the root is made or locked, so they
    // also work while another meter is using it.
    if (options->help) {
        std::cout << HostOptions::Help();
        return 0;
    }
    if (options->version) {
        std::cout << "tvk7 (TVK-7 for Linux) " << TVK_VERSION << "\n";
        return 0;
    }
    if (options->listDevices) {
        std::cout << JacketHost::CaptureDeviceList();
        return 0;
    }
    // Stays empty unless the web page is chosen; further down this alone decides between the
    // server and the headless display.
    std::optional<web::ListenAddress> listen;
    if (options->ui == "web") {
        listen = web::ListenAddress::Parse(options->listen, error);
        if (!listen) {
            std::cerr << "tvk7: --listen " << options->listen << ": " << error << "\n";
            return kUsageError;
        }
    }
    // Parsed completely before the root is touched: a script with a syntax error ends the program
    // with no folder made and no command played.
    std::vector<ScriptCommand> commands;
    if (!options->script.empty()) {
        std::ifstream in(options->script, std::ios::binary);
        if (!in) {
            std::cerr << "tvk7: cannot read the script " << options->script << ": " << std::strerror(errno) << "\n";
            return kFileError;
        }
        std::stringstream text;
        text << in.rdbuf();
        auto parsed = ParseScript(text.str(), &error);
        if (!parsed) {
            std::cerr << "tvk7: " << options->script << ":" << error << "\n";
            return kUsageError;
        }
        commands = std::move(*parsed);
    }
    // Both hooks are needed, one to read the meter and one to hear its intervals; either one alone
    // is refused as well.
    if (!options->mqtt.empty() && !(fleet.sample && fleet.listen)) {
        std::cerr << "tvk7: --mqtt: this program has no meter to publish\n";
        return kUsageError;
    }
    std::string fleetError;
    auto publisher = StartFleet(*options, fleet, fleetError);
    // No publisher and no error text means that none is needed, and the run goes on without it;
    // only a text makes it a failure.
    if (!publisher && !fleetError.empty()) {
        std::cerr << "tvk7: " << fleetError << "\nTry 'tvk7 --help' for more information.\n";
        return kUsageError;
    }
    // A root that is not there yet is made, and said so: a mistyped one shows.
    std::error_code rootState;
    // Asked before SetRoot, since afterwards the folder is there in both cases. The error_code
    // form does not throw.
    const bool rootIsNew = !std::filesystem::exists(options->root, rootState);
    if (!DeviceFileSystem::SetRoot(options->root, &error)) {
        std::cerr << "tvk7: --root " << options->root << ": " << error << "\n";
        return kFileError;
    }
    if (rootIsNew)
        std::cerr << "tvk7: made the device root " << DeviceFileSystem::Root().string() << "\n";
    // Before anything on the root is touched: another meter may be using it.
    std::unique_ptr<RootLock> rootLock = RootLock::Take(DeviceFileSystem::Root(), error);
    // Held until this function returns. Being declared before the ports, the recorder and the
    // server, the lock is released only after they are destroyed.
    if (!rootLock) {
        std::cerr << "tvk7: --root " << options->root << ": " << error << "\n";
        return kFileError;
    }
    // Only with the lock held: the unfinished files of a meter still running would look just like
    // leftovers.
    for (const std::filesystem::path& left : crashleftovers::Remove(DeviceFileSystem::Root()))
        std::cerr << "tvk7: removed " << left.string() << ", left by a meter that did not end cleanly\n";
    // The device has the program's own folder and the user's documents.
    for (const char* folder : {"Program Files/TVK-7", "My Documents"}) {
        // A folder that already exists is no error here, so a later start passes through
        // unchanged.
        std::error_code ec;
        std::filesystem::create_directories(DeviceFileSystem::Root() / folder, ec);
        if (ec) {
            std::cerr << "tvk7: --root " << options->root << ": cannot make " << folder << ": " << ec.message() << "\n";
            return kFileError;
        }
    }
    // These stay empty when no meter is given, and the page's ports for them are then null.
    std::optional<web::DosimeterPort> dosimeterPort;
    std::optional<web::MeterHistoryPort> historyPort;
    std::unique_ptr<EventRecorder> recorder;  // outlives the acquisition thread
    std::optional<web::TriggerPort> triggerPort;
    if (meter) {
        // Before the first interval: the dosimeters count with these from the start.
        std::vector<DosimeterRule> rules;
        if (!dosimeterfile::Load(DeviceFileSystem::ProgramDirectory(), rules, error))
            std::cerr << "tvk7: " << error << "; the default dosimeters are used\n";
        // Called whether or not the file could be read; a bad settings file costs a message, not
        // the start.
        meter->ChooseDosimeters(rules);
        dosimeterPort.emplace(*meter, DeviceFileSystem::ProgramDirectory());
        historyPort.emplace(*meter);
        // The events of the tests and their clips, heard from the first chunk.
        EventTriggers triggers;
        if (!triggerfile::Load(DeviceFileSystem::ProgramDirectory(), triggers, error))
            std::cerr << "tvk7: " << error << "; the default triggers are used until new ones are chosen\n";
        recorder = std::make_unique<EventRecorder>(triggers);
        // The meter keeps a plain pointer, which is taken back after AfxWinMain and before the
        // recorder finishes.
        meter->m_chunkObserver = recorder.get();
        // The port's two functions hold this plain pointer. It stays valid for them because
        // triggerPort is declared after the recorder and so is destroyed first.
        EventRecorder* r = recorder.get();
        triggerPort.emplace(
            DeviceFileSystem::ProgramDirectory(), triggers, [r](const EventTriggers& t) { r->SetTriggers(t); },
            [r] { return r->Problem(); });
    }
    auto jacketHost = JacketHost::Create(options->jacket, options->pace, options->jacketTrace, error, options->mic);
    if (!jacketHost) {
        std::cerr << "tvk7: --jacket " << options->jacket << ": " << error << "\n";
        return kUsageError;
    }
    // Refers to the local jacketHost, which outlives the player that calls this.
    ScriptPlayer::JacketHook jacket = [&jacketHost](const std::string& action, std::string* why) {
        return jacketHost->Apply(action, why);
    };
    web::JacketPort jacketPort(jacketHost->jacket());

    ResourceTables::SetCurrent(&TvkResourceTables());
    // The queue belongs to the calling thread, so AfxWinMain below must run on this same thread
    // for the queued work to be done.
    auto ui = UiMessageQueue::ForThisThread();
    WindowManager::Get().SetInputQueue(ui);
    HeadlessBackend headless;
    web::FrameStore frames;
    web::SystemDeviceRoot deviceRoot;
    // Made in headless runs too: its encoder thread then just sleeps, as no frame is presented to
    // it.
    WebDisplay webDisplay(frames);
    std::unique_ptr<UiCalibrationDesk> calibrationDesk;  // outlives the server
    std::unique_ptr<web::WebServer> server;
    if (listen) {
        WindowManager::Get().SetBackend(&webDisplay);
        web::WebPorts ports;
        ports.frames = &frames;
        ports.input = &webDisplay;
        ports.meter = &webDisplay;
        ports.jacket = &jacketPort;
        ports.root = &deviceRoot;
        ports.dosimeters = dosimeterPort ? &*dosimeterPort : nullptr;
        ports.history = historyPort ? &*historyPort : nullptr;
        ports.events = triggerPort ? &*triggerPort : nullptr;
        if (checkCalibrator) {
            calibrationDesk = std::make_unique<UiCalibrationDesk>(ui, std::move(checkCalibrator));
            ports.calibration = calibrationDesk.get();
        }
        // Zero means that the option was not given and the server's default stays: a maxViewers of
        // 0 changes nothing, while 5 replaces the default with 5.
        web::WebServerOptions limits;
        if (options->maxClientConnections)
            limits.maxClientConnections = options->maxClientConnections;
        if (options->maxViewers)
            limits.maxViewers = options->maxViewers;
        if (options->inputRate > 0)
            limits.inputRate = options->inputRate;
        if (options->jacketRate > 0)
            limits.jacketRate = options->jacketRate;
        if (options->maxUpload)
            limits.maxUpload = options->maxUpload;
        if (options->maxSources)
            limits.maxSources = options->maxSources;
        server = std::make_unique<web::WebServer>(ports, limits);
        if (!server->Start(listen->host, listen->port, options->token, error)) {
            std::cerr << "tvk7: cannot listen on " << options->listen << ": " << error << "\n";
            // The window manager holds a pointer to webDisplay, which is destroyed on this return.
            WindowManager::Get().SetBackend(nullptr);
            return kFileError;
        }
        // Started only once the server listens, so the failed start above has no ticks to end.
        if (sampleMeter)
            webDisplay.SampleMeter(ui, std::move(sampleMeter));
        // Flushed because output to a pipe is buffered, and a program waiting for the address
        // would not see it while the meter runs.
        std::cout << "tvk7: open " << server->Url() << "\n" << std::flush;
    } else {
        WindowManager::Get().SetBackend(&headless);
    }

    int code;
    bool scriptFailed = false;
    bool signalled = false;
    {
        // Declared before the player and so destroyed after it. The block ends both threads before
        // the display and the server are taken down.
        SignalCloser closer(ui);
        std::unique_ptr<ScriptPlayer> player;
        // Asks for the script's name, not its commands: a script without any commands still gets a
        // player.
        if (!options->script.empty()) {
            player = std::make_unique<ScriptPlayer>(std::move(commands), options->script, ui, jacket);
            // Started before the message loop runs; the player's work waits in the queue until
            // AfxWinMain handles it.
            player->Start();
        }
        if (publisher) {
            publisher->Watch(ui, std::chrono::milliseconds(250));
            fleet.listen([p = publisher.get()](const IntervalRecord& r, int newer) { p->Interval(r, newer); });
        }
        code = AfxWinMain();
        // The acquisition thread has stopped: the events still open end
        // with what was heard, and their clips are written whole.
        if (recorder) {
            // Detached first, so that no chunk can reach the recorder once it is finishing.
            meter->m_chunkObserver = nullptr;
            recorder->Finish();
        }
        if (publisher) {
            // The listener holds a plain pointer to the publisher, so it is withdrawn before the
            // publisher stops.
            fleet.listen(nullptr);
            publisher->Stop(std::chrono::seconds(3));
        }
        signalled = closer.Signalled();
        if (player) {
            // Stop joins the script's thread, so the failure and its text read next are final.
            player->Stop();
            if (player->Failed()) {
                std::cerr << "tvk7: " << player->Error() << "\n";
                scriptFailed = true;
            }
        }
    }
    // Does no harm when sampling was never started, as in a headless run.
    webDisplay.StopSampling();
    if (server) {
        // The pages hear that the program ended, and how, before the server goes.
        server->Ended(signalled ? "signal" : "exit");
        server->Stop();
        // Read after Stop, when no further request can add to the count.
        if (std::uint64_t refused = server->InputRefused())
            std::cerr << "tvk7: refused " << refused << " input requests that came too fast\n";
    }
    // Both backends are locals of this function, so the window manager must let go of them before
    // it returns.
    WindowManager::Get().SetBackend(nullptr);
    // A failed script outweighs the application's own result: even with a code of 0 the program
    // returns 2.
    if (scriptFailed)
        return kUsageError;
    // A process status keeps only the low eight bits, so -1 would show as 255; it becomes 1
    // instead, while a code such as 3 is passed on.
    return code < 0 ? kFileError : code;
}
