// The events of a measurement, their clips, and the triggers that make them.
#include "formats/JsonWriter.h"
#include "formats/MeasurementSidecarData.h"
#include "host/web/DeviceMessage.h"
#include "host/web/FileCatalog.h"
#include "host/web/TriggerRequest.h"
#include "host/web/WebRequest.h"
#include "host/web/WebServerImpl.h"

#include <charconv>

namespace web {
namespace {

// A clip as the sidecar may name it: a plain name of its folder.
bool PlainClipName(const std::string& name)
{
    // Refusing a leading dot rules out "..", and refusing separators and the colon keeps the name
    // from leading to another folder or drive: "e1.wav" passes, "..\e1.wav" does not.
    return !name.empty() && name[0] != '.' && name.find_first_of("\\/:") == std::string::npos &&
        HasExtension(name, ".wav");
}

void EventJson(formats::JsonWriter& j, const formats::MeasurementEvent& e)
{
    j.BeginObject()
        .Member("test", e.test)
        .Member("number", e.number)
        .Member("trigger", e.trigger)
        .Member("detail", e.detail)
        .Member("start_s", e.start_s)
        .Member("duration_s", e.duration_s)
        .Member("maximum", e.maximum)
        .Member("LAeq", e.LAeq)
        .Member("clip", e.clip)
        .Member("clipStart_s", e.clipStart_s)
        .Member("clipSeconds", e.clipSeconds)
        .EndObject();
}

}  // namespace

// The device path of the measurement a request names: path=, or the
// meter's data file when it names none. Nothing with the status and reason.
std::optional<std::string> WebServer::Impl::EventMeasurement(MHD_Connection* c, int& status, std::string& error) const
{
    // An empty path= counts as none, so it also falls back to the meter's data file.
    std::string path = WebRequest::Param(c, "path").value_or("");
    if (path.empty() && m_ports.meter)
        path = m_ports.meter->Read().dataFile;
    if (path.empty()) {
        status = 404;
        error = "no measurement is named and the meter has no data file";
        return std::nullopt;
    }
    // Needs m_files, which both callers test first. The host path found here is dropped: callers
    // get the device path and resolve it again if they need the file. status is set only when
    // nothing is returned.
    if (!m_files->Measurement(path, error)) {
        status = 404;
        return std::nullopt;
    }
    return path;
}

WebReply WebServer::Impl::Events(MHD_Connection* c) const
{
    if (!m_files)
        return Fail(503, "no device root");
    int status = 0;
    std::string error;
    std::optional<std::string> path = EventMeasurement(c, status, error);
    if (!path)
        return Fail(status, error);
    std::optional<formats::MeasurementSidecarData> sidecar = formats::ReadSidecar(*path, error);
    // The measurement itself was found, so a sidecar that cannot be read is 422 and not 404.
    if (!sidecar)
        return Fail(422, error);
    formats::JsonWriter j;
    j.BeginObject().Member("path", *path).Key("events").BeginArray();
    for (const formats::MeasurementEvent& e : sidecar->events)
        EventJson(j, e);
    j.EndArray();
    // The problem comes from the events port as it stands now, whichever measurement was named.
    // The member is left out when there is none, so its absence means no problem is reported.
    if (std::string problem = m_ports.events ? m_ports.events->ClipProblem() : ""; !problem.empty())
        j.Member("problem", m_ports.root ? DeviceMessage::ForPage(problem, *m_ports.root) : problem);
    return WebReply::Json(j.EndObject().Take());
}

WebReply WebServer::Impl::EventClip(MHD_Connection* c) const
{
    if (!m_files)
        return Fail(503, "no device root");
    const std::string number = WebRequest::Param(c, "event").value_or("");
    std::int32_t wanted = 0;
    auto parsed = std::from_chars(number.data(), number.data() + number.size(), wanted);
    // The number must take up the whole parameter: "12x" stops the parser at the x and is refused,
    // as are "0", "-1" and "2147483648", which overflows 32 bits.
    if (number.empty() || parsed.ec != std::errc() || parsed.ptr != number.data() + number.size() || wanted < 1)
        return Fail(400, "\"event\" must be an event's number, from 1");
    int status = 0;
    std::string error;
    std::optional<std::string> path = EventMeasurement(c, status, error);
    if (!path)
        return Fail(status, error);
    std::optional<formats::MeasurementSidecarData> sidecar = formats::ReadSidecar(*path, error);
    if (!sidecar)
        return Fail(422, error);
    // Points into sidecar->events, so sidecar must stay alive and unchanged until the reply is
    // built. The loop does not stop at a match: if a number occurs twice, the last event wins.
    const formats::MeasurementEvent* event = nullptr;
    for (const formats::MeasurementEvent& e : sidecar->events)
        if (e.number == wanted)
            event = &e;
    if (!event)
        return Fail(404, "the measurement has no event " + number);
    if (event->clip.empty())
        return Fail(404, "event " + number + " has no clip");
    // The clip lies beside its measurement, below the root like it, and is
    // judged by the device's rules for paths as every download is.
    const std::size_t slash = path->find_last_of('\\');
    // Keeps the backslash: for "\Data\run.tvk" the last one is at 5, so the first 6 characters,
    // "\Data\", go before "e1.wav". A path without a backslash leaves the clip's name alone.
    const std::string clipPath = (slash == std::string::npos ? "" : path->substr(0, slash + 1)) + event->clip;
    std::optional<std::filesystem::path> measurement = m_files->Measurement(*path, error);
    // The name comes from the sidecar's contents, so it is checked before it is turned into a host
    // path; a name that is not plain never reaches ToHost.
    std::optional<std::filesystem::path> clip =
        PlainClipName(event->clip) ? m_ports.root->ToHost(clipPath, &error) : std::nullopt;
    // Comparing the parent folders after resolving catches a name that looks plain but resolves to
    // somewhere else.
    if (!measurement || !clip || clip->parent_path() != measurement->parent_path())
        return Fail(404, "event " + number + "'s clip \"" + event->clip + "\" is not a file beside the measurement");
    // Going through FileReply gives clips byte ranges as well, so a player can seek without
    // fetching the whole file.
    return FileReply(c, *clip, "audio/wav", event->clip);
}

WebReply WebServer::Impl::Triggers() const
{
    if (!m_ports.events)
        return Fail(503, "no events");
    return WebReply::Json(TriggerRequest::Json(m_ports.events->Triggers()));
}

WebReply WebServer::Impl::SetTriggers(const Exchange& ex)
{
    if (!m_ports.events)
        return Fail(503, "no events");
    std::string error;
    // Parse is also given the triggers now in force, which is why the port is tested before the
    // body is looked at, unlike in the other POST routes here.
    std::optional<EventTriggers> triggers = TriggerRequest::Parse(ex.body, m_ports.events->Triggers(), error);
    if (!triggers)
        return Fail(400, error);
    if (!m_ports.events->SetTriggers(*triggers, error))
        return Fail(507, error.empty() ? "the triggers could not be kept" : error);
    // Answers with the set just parsed and accepted, in the same form as Triggers() gives, rather
    // than asking the port again.
    return WebReply::Json(TriggerRequest::Json(*triggers));
}

}  // namespace web
