#pragma once

#include "host/web/WebPorts.h"

#include <mutex>
#include <string>

struct CMeterCore;

namespace web {

// The page's choice of dosimeters, kept in the dosimeters file of the
// program directory before the meter takes it, so that what the meter
// counts with is what the next start finds.
class DosimeterPort : public DosimeterControl {
public:
    DosimeterPort(CMeterCore& meter, std::string programDirectory);
    bool Choose(const std::vector<DosimeterRule>& rules, std::string& error) override;

private:
    CMeterCore& m_meter;
    const std::string m_programDirectory;
    std::mutex m_saving;  // one choice written and taken at a time
};

}  // namespace web
