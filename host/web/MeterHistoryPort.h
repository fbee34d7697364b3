#pragma once

#include "host/web/WebPorts.h"

struct CMeterCore;

namespace web {

// The running test's history as the meter core keeps it.
class MeterHistoryPort : public LiveHistory {
public:
    explicit MeterHistoryPort(CMeterCore& meter) : m_meter(meter) {}
    void Read(const std::function<void(const CHistoryIndex&, const std::vector<HistoryMarker>&)>& read) override;

private:
    CMeterCore& m_meter;
};

}  // namespace web
