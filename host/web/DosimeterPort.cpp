/*
 * Saves a choice of dosimeters and then hands it to the meter.
 */
#include "host/web/DosimeterPort.h"

#include "meter/MeterCore.h"
#include "storage/DosimeterSettingsFile.h"

namespace web {

DosimeterPort::DosimeterPort(CMeterCore& meter, std::string programDirectory)
    : m_meter(meter), m_programDirectory(std::move(programDirectory))
{
}

bool DosimeterPort::Choose(const std::vector<DosimeterRule>& rules, std::string& error)
{
    // Held over both steps: otherwise two callers could save in one order and reach the meter in
    // the other.
    std::lock_guard guard(m_saving);
    if (!dosimeterfile::Save(rules, m_programDirectory, error))
        return false;
    m_meter.ChooseDosimeters(rules);
    return true;
}

}  // namespace web
