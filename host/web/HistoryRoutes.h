#pragma once

#include "host/web/BackgroundWork.h"
#include "host/web/FileCatalog.h"
#include "host/web/MeasurementCache.h"
#include "host/web/WebServerImpl.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace formats {
class JsonWriter;
struct MeasurementSidecarData;
}  // namespace formats

namespace web {

struct SurveyScan;

// The whole measurement for the page: the history of a test, its spectrum
// and periods, its figures with and without the spans the user left out,
// and those spans. The running test's history comes from the meter's own
// index; whatever needs a measurement file read whole (a saved file's
// history, the figures and periods of any test) is read on threads of
// BackgroundWork while the request waits parked, and kept in small caches
// by the file's version.
class HistoryRoutes {
public:
    using Refusal = std::function<WebReply(int status, const std::string& message)>;
    HistoryRoutes(const WebPorts& ports, const FileCatalog* files, Refusal fail);
    ~HistoryRoutes();

    static bool Handles(const std::string& path);
    // Nothing: the request is parked and is routed again once woken.
    std::optional<WebReply> Route(MHD_Connection* c, const std::string& path, const std::string& method, Exchange& ex);
    // Wakes every parked request; no new work is taken.
    void Stop();
    // "history":{"seconds","events","excluded"} of the running test.
    void StateMember(formats::JsonWriter& j, const MeterState& m);

    // What a request gets of work too long for a server thread: its result,
    // a reply to give at once (busy, stopping, the work's refusal), or
    // neither: it is parked and is routed again once the work is done.
    struct Outcome {
        std::shared_ptr<const MeasurementResult> result;
        std::optional<WebReply> reply;  // refused
        bool parked = false;
    };
    using Make = std::function<MeasurementResult(const std::atomic<bool>& cancel)>;
    // Other routes' long work (a report), on the same threads and with the
    // same bound, its answers kept by key and version.
    Outcome InBackground(MHD_Connection* c, Exchange& ex, const std::string& key, const std::string& version,
                         Make make);

private:
    struct Target;

    std::optional<WebReply> Resolve(const std::optional<std::string>& path, const std::optional<std::string>& test,
                                    Target& out) const;
    std::optional<WebReply> ResolveQuery(MHD_Connection* c, Target& out) const;
    Outcome Obtain(MHD_Connection* c, Exchange& ex, MeasurementCache& cache, const std::string& key,
                   const std::string& version, Make make);
    Outcome IndexOf(MHD_Connection* c, Exchange& ex, const Target& t);
    std::shared_ptr<const formats::MeasurementSidecarData> Sidecar(const Target& t, std::string& error);

    std::optional<WebReply> History(MHD_Connection* c, Exchange& ex, const std::string& path);
    std::optional<WebReply> Figures(MHD_Connection* c, Exchange& ex);
    std::optional<WebReply> Periods(MHD_Connection* c, Exchange& ex);
    std::optional<WebReply> AddSpan(MHD_Connection* c, Exchange& ex);
    std::optional<WebReply> RemoveSpan(MHD_Connection* c, Exchange& ex);
    std::optional<WebReply> Seconds(MHD_Connection* c, Exchange& ex, const Target& t, double& seconds,
                                    std::int32_t& test, bool& parked);
    WebReply SpansReply(const Target& t, std::int32_t test);
    std::vector<DosimeterRule> Rules() const;
    // The test's figures (with `rules`, and periods of period_s when given)
    // counted from its file; a growing file is read on from where the last
    // read for `key` stopped. Nothing, with `refused`, when the file or the
    // test cannot be read.
    std::shared_ptr<const SurveyScan> Survey(const Target& t, const std::string& key, const std::string& sidecarVersion,
                                             const formats::MeasurementSidecarData& sidecar,
                                             const std::vector<DosimeterRule>& rules, std::optional<double> period_s,
                                             const std::atomic<bool>& cancel, WalkEnd& end, MeasurementResult& refused);

    const WebPorts& m_ports;
    const FileCatalog* m_files;
    Refusal m_fail;
    std::unique_ptr<BackgroundWork> m_work;
    MeasurementCache m_indexes;
    MeasurementCache m_answers;
    // Scans of growing files by key, each taken out by the one job of its
    // key that runs and put back when it is done.
    std::shared_ptr<SurveyScan> TakeScan(const std::string& key);
    void PutScan(const std::string& key, std::shared_ptr<SurveyScan> scan);
    std::mutex m_scansMutex;
    std::map<std::string, std::shared_ptr<SurveyScan>> m_scans;
    // The sidecars read lately, by host path, with the version read.
    std::mutex m_sidecarMutex;
    std::map<std::string, std::pair<std::string, std::shared_ptr<const formats::MeasurementSidecarData>>> m_sidecars;
};

}  // namespace web
