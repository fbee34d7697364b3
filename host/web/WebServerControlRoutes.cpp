/*
 * Carries a viewer's input and jacket actions to the program's ports, and reports the limits a
 * page should keep to. Input and Jacket take the same path: parse the body (400), test the port
 * (503), act, then answer. Input answers with a bare count of events, Jacket with the whole state,
 * so the page sees the effect of its action at once.
 */
#include "formats/JsonWriter.h"
#include "host/web/DeviceMessage.h"
#include "host/web/InputRequest.h"
#include "host/web/JacketRequest.h"
#include "host/web/RecordingFormats.h"
#include "host/web/WebServerImpl.h"

namespace web {

WebReply WebServer::Impl::Input(const Exchange& ex)
{
    std::string error;
    std::optional<InputEvent> e = InputRequest::Parse(ex.body, error);
    if (!e)
        return Fail(400, error);
    if (!m_ports.input)
        return Fail(503, "no input");
    // The empty key puts all viewers into one shared budget, beside the rate per address that
    // Admit has already applied. The event must be parsed first, because its weight is what gets
    // charged.
    if (!m_serverInput.Allow("", RateLimiter::Clock::now(), double(InputRequest::Weight(*e))))
        return TooMuchInput("too much input from all viewers");
    if (!m_ports.input->Post(*e))
        return TooMuchInput("the meter has not yet taken the input before");
    WebReply r;
    r.status = 204;
    // At least this event's number: a reading that has handled as many
    // comes after it.
    r.Header("X-Input", std::to_string(m_ports.input->Posted()));
    return r;
}

WebReply WebServer::Impl::TooMuchInput(const char* why)
{
    // Admit refuses through here too, so the count covers the rate per address, the shared rate
    // and a full queue.
    ++m_inputRefused;
    return std::move(Fail(429, std::string(why) + "; try again in a moment").Header("Retry-After", "1"));
}

WebReply WebServer::Impl::Jacket(const Exchange& ex)
{
    std::string error;
    std::optional<JacketRequest> r = JacketRequest::Parse(ex.body, error);
    if (!r)
        return Fail(400, error);
    if (!m_ports.jacket || !m_files)
        return Fail(503, "no jacket");
    bool ok = false;
    // A refused action is a conflict with the jacket's present state; only a source, whose value
    // comes from the request, turns this into 400.
    int failure = 409;
    switch (r->action) {
    case JacketRequest::Action::Attach:
        ok = m_ports.jacket->Attach(error);
        break;
    case JacketRequest::Action::Detach:
        ok = m_ports.jacket->Detach(error);
        break;
    case JacketRequest::Action::CodecLoss:
        ok = m_ports.jacket->LoseCodec(error);
        break;
    case JacketRequest::Action::Source: {
        failure = 400;
        std::optional<std::string> form = JacketRequest::ResolveSource(r->source, *m_files, error);
        // SetSource runs only with a resolved form; otherwise error keeps the reason from
        // ResolveSource.
        ok = form && m_ports.jacket->SetSource(*form, error);
        break;
    }
    }
    if (!ok) {
        std::string shown = error.empty() ? "the jacket refused" : error;
        return WebReply::Error(failure, m_ports.root ? DeviceMessage::ForPage(shown, *m_ports.root) : shown);
    }
    return WebReply::Json(StateJson());
}

WebReply WebServer::Impl::Limits() const
{
    formats::JsonWriter j;
    j.BeginObject();
    JacketRequest::WriteLimits(j);
    // The same maxUpload that Admit enforces with 413, so a page can turn down a large file before
    // sending it.
    j.Key("upload").BeginObject().Member("maxBytes", m_options.maxUpload).Member("folder", FileCatalog::kSourcesFolder);
    j.Key("formats").BeginArray();
    for (const std::string& ext : RecordingFormats::Extensions())
        j.String(ext);
    j.EndArray().EndObject();
    return WebReply::Json(j.EndObject().Take());
}

}  // namespace web
