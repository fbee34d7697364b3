#include "formats/DosimeterReport.h"
#include "formats/JsonValue.h"
#include "formats/JsonWriter.h"
#include "host/web/HistoryRoutes.h"
#include "host/web/JacketRequest.h"
#include "host/web/WebRequest.h"
#include "host/web/WebServerImpl.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace web {

// A page that names itself counts as a viewer; once the program has ended,
// the state it is sent tells it so.
std::optional<WebReply> WebServer::Impl::State(MHD_Connection* c, Exchange& ex)
{
    if (std::optional<std::string> viewer = WebRequest::Param(c, "viewer")) {
        if (!ViewerRoster::ValidId(*viewer))
            return Fail(400, "\"viewer\" must be 1 to 64 letters, digits, \"-\" or \"_\"");
        m_roster.Seen(*viewer);
        ex.viewer = *viewer;
    }
    ex.tellsEnd = m_ended;
    return WebReply::Json(StateJson());
}

// A long poll: the newest frame at once when the viewer has not seen it,
// else parked until one comes or the wait is over (204).
std::optional<WebReply> WebServer::Impl::Frame(MHD_Connection* c, Exchange& ex)
{
    if (!m_ports.frames || !m_waiters)
        return Fail(503, "no screen");
    // Frames keep coming while a viewer polls, and a little beyond.
    m_ports.frames->Want(m_options.frameWait + kViewerPatience);
    if (std::optional<std::string> viewer = WebRequest::Param(c, "viewer")) {
        if (!ViewerRoster::ValidId(*viewer))
            return Fail(400, "\"viewer\" must be 1 to 64 letters, digits, \"-\" or \"_\"");
        m_roster.Seen(*viewer);
        ex.viewer = *viewer;
    }
    std::uint64_t after = 0;
    if (std::optional<std::string> text = WebRequest::Param(c, "after")) {
        auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), after);
        if (text->empty() || ec != std::errc() || end != text->data() + text->size())
            return Fail(400, "\"after\" must be a frame number");
    }
    // A patch only fits the frame it was made from, in this run.
    ex.patches = WebRequest::Param(c, "patch") == "1" && WebRequest::Param(c, "run") == m_runId;
    web::Frame f = m_ports.frames->Newest();
    // A viewer ahead of us saw an earlier run of the program: it gets the
    // newest frame instead of waiting for a number that may never come.
    if (after > f.number)
        after = 0;
    if (f.number > after || m_ended || m_options.frameWait <= std::chrono::milliseconds::zero())
        return FrameReply(after, ex);
    switch (m_waiters->Add(c, WebRequest::ClientAddress(c), after, FrameWaiters::Clock::now() + m_options.frameWait)) {
    case FrameWaiters::Park::ClientFull:
        return std::move(Fail(503,
                              "too many viewers at this address: " + std::to_string(m_options.maxViewers) +
                                  " wait for frames already; try again later")
                             .Header("Retry-After", "2"));
    case FrameWaiters::Park::Full:
        return std::move(Fail(503,
                              "too many viewers: " + std::to_string(m_options.maxAllViewers) +
                                  " wait for frames already; try again later")
                             .Header("Retry-After", "2"));
    case FrameWaiters::Park::Stopping:
        return FrameReply(after, ex);
    case FrameWaiters::Park::Waiting:
        break;
    }
    ex.parked = true;
    ex.after = after;
    ++m_parked;
    MHD_suspend_connection(c);
    return std::nullopt;
}

WebReply WebServer::Impl::FrameReply(std::uint64_t after, Exchange& ex)
{
    if (m_ended) {
        // The page counts as told once the reply has gone out whole.
        ex.tellsEnd = true;
        return EndedReply();
    }
    web::Frame f = m_ports.frames->Newest();
    WebReply r;
    r.Header("X-Run", m_runId);
    const bool patch = ex.patches && f.patch && f.patch->png && after + 1 == f.number;
    // One picture shared by every viewer: the patch, or the whole screen.
    r.shared = f.number <= after || !f.picture ? nullptr : patch ? f.patch->png : f.picture->Png();
    if (!r.shared) {
        r.status = 204;
        return r;
    }
    r.type = "image/png";
    r.Header("X-Frame", std::to_string(f.number));
    if (patch)
        r.Header("X-Patch", std::to_string(f.patch->x) + "," + std::to_string(f.patch->width) + ";" + f.patch->bands);
    return r;
}

namespace {

// A level in tenths of a dB, as the meter shows its levels; null when it is
// not a number.
void Tenths(formats::JsonWriter& j, float level)
{
    if (!std::isfinite(level)) {
        j.Null();
        return;
    }
    char tenths[32];
    std::snprintf(tenths, sizeof tenths, "%.1f", double(level));
    j.Raw(tenths);
}

}  // namespace

std::string WebServer::Impl::StateJson() const
{
    formats::JsonWriter j;
    j.BeginObject();
    if (m_ports.jacket) {
        JacketState s = m_ports.jacket->State();
        std::string shown = m_ports.root ? JacketRequest::ShownSource(s.source, *m_ports.root) : s.source;
        j.Key("jacket").BeginObject().Member("attached", s.attached).Member("source", shown).EndObject();
    }
    if (m_ports.meter) {
        MeterState m = m_ports.meter->Read();
        j.Member("running", m.running).Member("panel", m.panelUp).Member("editing", m.editing);
        if (m.measured) {
            Tenths(j.Key("level"), m.level);
            j.Member("over", m.overSeen).Member("under", m.underSeen).Member("test", m.testNumber);
            j.Member("screensInFront", m.screensInFront).Member("inputHandled", m.inputHandled);
            // Seconds in tenths, as the meter counts its intervals.
            j.Key("elapsed").Raw(std::to_string(m.testIntervals / 10) + "." + std::to_string(m.testIntervals % 10));
            j.Key("laeq");
            if (m.testIntervals > 0)
                Tenths(j, m.testLeq);
            else
                j.Null();
            if (m.interval) {
                j.Key("interval").BeginObject();
                Tenths(j.Key("LAFmax"), m.interval->LAFmax);
                Tenths(j.Key("LASmax"), m.interval->LASmax);
                Tenths(j.Key("LAFmin"), m.interval->LAFmin);
                Tenths(j.Key("LCpeak"), m.interval->LCpeak);
                Tenths(j.Key("LZpeak"), m.interval->LZpeak);
                j.EndObject();
            }
            if (!m.dosimeters.empty()) {
                formats::DosimetersJson(j, m.dosimeters);
                j.Key("dosimeterChoice").BeginArray();
                for (const DosimeterRule& r : m.dosimeterChoice)
                    j.String(r.Spec());
                j.EndArray();
            }
            if (m.doseWaiting) {
                j.Key("doseNext").BeginObject();
                Tenths(j.Key("criterion"), m.nextCriterion);
                Tenths(j.Key("threshold"), m.nextThreshold);
                j.Member("exchangeRate", m.nextExchangeRate).EndObject();
            }
        }
    }
    j.Member("viewers", m_roster.Count()).Member("run", m_runId);
    if (m_ended)
        j.Member("ended", EndedHow());
    std::uint64_t frame = m_ports.frames ? m_ports.frames->Newest().number : 0;
    j.Member("frame", frame);
    if (MeterState m = m_ports.meter ? m_ports.meter->Read() : MeterState{}; m.measured)
        m_history->StateMember(j, m);
    return j.EndObject().Take();
}

// {"viewer": ID}: the page is being closed, and counts no more.
WebReply WebServer::Impl::Leave(const Exchange& ex)
{
    std::string error;
    std::optional<formats::JsonValue> doc = formats::JsonValue::ParseObject(ex.body, error);
    if (!doc || !doc->OnlyMembers({"viewer"}, error))
        return Fail(400, error);
    const formats::JsonValue* viewer = doc->Find("viewer");
    if (!viewer || viewer->type() != formats::JsonValue::Type::String || !ViewerRoster::ValidId(viewer->AsString()))
        return Fail(400, "\"viewer\" must be 1 to 64 letters, digits, \"-\" or \"_\"");
    m_roster.Left(viewer->AsString());
    WebReply r;
    r.status = 204;
    return r;
}

WebReply WebServer::Impl::EndedReply() const
{
    formats::JsonWriter j;
    j.BeginObject().Member("error", "the meter program has ended").Member("ended", EndedHow());
    WebReply r = WebReply::Json(j.EndObject().Take());
    r.status = 503;
    r.Header("X-Run", m_runId);
    return r;
}

}  // namespace web
