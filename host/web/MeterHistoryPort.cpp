/*
 * Passes the meter core's history on to a reader, with each run marker's interval count turned
 * into seconds.
 */
#include "host/web/MeterHistoryPort.h"

#include "meter/MeterCore.h"

namespace web {

void MeterHistoryPort::Read(const std::function<void(const CHistoryIndex&, const std::vector<HistoryMarker>&)>& read)
{
    m_meter.ReadHistory([&](const CHistoryIndex& index, const std::vector<RunMarker>& runMarkers) {
        std::vector<HistoryMarker> markers;
        markers.reserve(runMarkers.size());
        for (const RunMarker& m : runMarkers)
            markers.push_back(HistoryMarker{double(m.afterIntervals) * CHistoryIndex::kIntervalSeconds, m.number});
        // The list ends with this call, so the reader must copy markers it keeps.
        read(index, markers);
    });
}

}  // namespace web
