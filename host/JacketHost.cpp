#include "host/JacketHost.h"

std::unique_ptr<JacketHost> JacketHost::Create(const std::string& source, const std::string& pace,
                                               const std::string& tracePath, std::string& error)
{
    JacketOptions options;
    bool detached = source == "none";
    if (!detached)
        options.source = source;
    auto parsedPace = Jacket::ParsePace(pace, error);
    if (!parsedPace)
        return nullptr;
    options.pace = *parsedPace;
    options.tracePath = tracePath;
    auto host = std::unique_ptr<JacketHost>(new JacketHost);
    host->m_jacket = Jacket::Create(options, error);
    if (!host->m_jacket)
        return nullptr;
    if (!detached && !host->m_jacket->Attach(&error))
        return nullptr;
    return host;
}

bool JacketHost::Apply(const std::string& action, std::string* error)
{
    std::string reason;
    bool ok;
    if (action == "attach") {
        ok = m_jacket->Attach(&reason);
    } else if (action == "detach") {
        ok = m_jacket->Detach();
        reason = "the jacket is not attached";
    } else if (action == "codec-loss") {
        ok = m_jacket->LoseCodec();
        reason = "the jacket is not attached";
    } else if (action.rfind("source ", 0) == 0) {
        ok = m_jacket->SetSource(action.substr(7), reason);
    } else {
        ok = false;
        reason = "unknown jacket action \"" + action + "\" (attach, detach, codec-loss, source SOURCE)";
    }
    if (!ok && error)
        *error = reason;
    return ok;
}
