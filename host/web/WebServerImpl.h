#pragma once

#include "host/web/ConnectionRoster.h"
#include "host/web/DownloadTickets.h"
#include "host/web/FileCatalog.h"
#include "host/web/FrameWaiters.h"
#include "host/web/RateLimiter.h"
#include "host/web/RecordingUpload.h"
#include "host/web/ViewerRoster.h"
#include "host/web/WebReply.h"
#include "host/web/WebServer.h"

#include <microhttpd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The web server's insides, for the files that implement it: start, stop
// and routing (WebServer.cpp), the admission of each request
// (WebServerAdmission.cpp), the viewer, control and file routes.

namespace web {

class HistoryRoutes;

// A refused body up to this size is read and dropped, so that the answer
// reaches the client instead of a reset; a longer one closes the connection.
constexpr std::size_t kDrainLimit = 1024 * 1024;
// A page that has not polled for this long beyond a poll's wait is gone.
constexpr std::chrono::seconds kViewerPatience{3};

// The answer to a recording larger than `limit` bytes.
std::string UploadTooLarge(std::size_t limit);

// One request across the library's calls for it.
struct Exchange {
    bool started = false;
    bool post = false;
    std::optional<WebReply> refusal;
    std::string body;
    std::size_t received = 0;
    bool parked = false;    // a long poll waiting for a frame
    bool tellsEnd = false;  // its answer says the program has ended
    std::uint64_t after = 0;
    bool patches = false;    // it draws patches onto the frame `after` of this run
    std::string viewer;      // the page that polls, when it says
    bool uploading = false;  // a recording for \Sources
    std::unique_ptr<RecordingUpload> upload;
    std::size_t drainLimit = kDrainLimit;
    std::string waitedFor;  // the work it was parked for, by key
    int waits = 0;          // times it was parked for work
};

class WebServer::Impl {
public:
    Impl(WebPorts ports, WebServerOptions options)
        : m_ports(ports),
          m_options(options),
          m_inputRate(options.inputRate),
          m_jacketRate(options.jacketRate),
          m_serverInput(options.serverInputRate),
          m_roster(options.frameWait + kViewerPatience)
    {
        if (m_ports.root)
            m_files = std::make_unique<FileCatalog>(*m_ports.root);
    }

    bool Start(const std::string& host, int port, const std::string& token, std::string& error);
    void Ended(const std::string& how);
    void Stop();

    WebPorts m_ports;
    WebServerOptions m_options;
    std::unique_ptr<FileCatalog> m_files;
    RateLimiter m_inputRate, m_jacketRate;
    RateLimiter m_serverInput;  // one bucket, for every client
    std::atomic<std::uint64_t> m_inputRefused{0};
    std::unique_ptr<FrameWaiters> m_waiters;
    std::unique_ptr<ConnectionRoster> m_connections;
    DownloadTickets m_tickets;
    ViewerRoster m_roster;
    std::string m_runId;
    // Once the program has ended: how, for every viewer that asks.
    std::atomic<bool> m_ended{false};
    mutable std::mutex m_endedMutex;
    std::string m_endedHow;
    // Long polls parked and not yet answered to the end.
    std::atomic<int> m_parked{0};
    MHD_Daemon* m_daemon = nullptr;
    bool m_tokenRequired = false;
    std::string m_token;
    std::string m_host;
    int m_port = 0;
    std::shared_ptr<HistoryRoutes> m_history;  // shared: complete only where it is made

private:
    static MHD_Result OnRequest(void* cls, MHD_Connection* c, const char* url, const char* method, const char*,
                                const char* upload, std::size_t* uploadSize, void** context);
    static void OnCompleted(void* cls, MHD_Connection*, void** context, MHD_RequestTerminationCode);
    static void OnConnection(void* cls, MHD_Connection* c, void** socketContext, MHD_ConnectionNotificationCode code);

    MHD_Result Handle(MHD_Connection* c, const std::string& path, const std::string& method, const char* upload,
                      std::size_t* uploadSize, Exchange& ex);
    std::optional<WebReply> Admit(MHD_Connection* c, const std::string& path, const std::string& method);
    bool HasTicket(MHD_Connection* c, const std::string& path) const;
    std::optional<WebReply> Route(MHD_Connection* c, const std::string& path, const std::string& method, Exchange& ex);
    WebReply Fail(int status, const std::string& message) const;

    std::optional<WebReply> Frame(MHD_Connection* c, Exchange& ex);
    std::optional<WebReply> State(MHD_Connection* c, Exchange& ex);
    WebReply FrameReply(std::uint64_t after, Exchange& ex);
    WebReply Input(const Exchange& ex);
    WebReply TooMuchInput(const char* why);
    WebReply Jacket(const Exchange& ex);
    WebReply Dosimeters(const Exchange& ex);
    WebReply Files() const;
    WebReply Sources() const;
    std::optional<WebReply> BeginUpload(MHD_Connection* c, Exchange& ex);
    WebReply Upload(Exchange& ex);
    WebReply Limits() const;
    WebReply Leave(const Exchange& ex);
    WebReply EndedReply() const;
    std::string EndedHow() const;
    WebReply Download(MHD_Connection* c) const;
    // A regular file of the root as a download, byte ranges honoured.
    WebReply FileReply(MHD_Connection* c, const std::filesystem::path& host, const char* type,
                       const std::string& downloadName) const;
    // The events of a measurement, their clips and the triggers
    // (WebServerEventRoutes.cpp).
    WebReply Events(MHD_Connection* c) const;
    // The measurement path= names, or the meter's data file.
    std::optional<std::string> EventMeasurement(MHD_Connection* c, int& status, std::string& error) const;
    WebReply EventClip(MHD_Connection* c) const;
    WebReply Triggers() const;
    WebReply SetTriggers(const Exchange& ex);
    WebReply DownloadLink(const Exchange& ex);
    WebReply Checks(const std::filesystem::path& measurement, const std::string& name) const;
    WebReply CalibrationCheck(const Exchange& ex);
    std::optional<WebReply> Report(MHD_Connection* c, Exchange& ex);
    WebReply Calibration() const;
    std::string StateJson() const;
};

}  // namespace web
