// The page's choice of dosimeters.
#include "host/web/DosimeterRequest.h"
#include "host/web/WebServerImpl.h"

namespace web {

// The body is parsed before the port is tested, so a malformed one gets 400 even without
// dosimeters; a choice the port does not accept gets 507.
WebReply WebServer::Impl::Dosimeters(const Exchange& ex)
{
    std::string error;
    std::optional<std::vector<DosimeterRule>> rules = DosimeterRequest::Parse(ex.body, error);
    if (!rules)
        return Fail(400, error);
    if (!m_ports.dosimeters)
        return Fail(503, "no dosimeters");
    if (!m_ports.dosimeters->Choose(*rules, error))
        return Fail(507, error.empty() ? "the dosimeters could not be kept" : error);
    return WebReply::Json(StateJson());
}

}  // namespace web
