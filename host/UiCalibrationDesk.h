#pragma once

#include "host/web/WebPorts.h"

#include <chrono>
#include <functional>
#include <memory>

class UiMessageQueue;

// The page's calibrator checks, made on the user-interface thread, which
// owns the settings and the data file: the server's thread hands the check
// over and waits for its answer, a short while at most.
class UiCalibrationDesk : public web::CalibrationDesk {
public:
    // Called on the user-interface thread only.
    using CheckOnUi = std::function<std::optional<CalibrationEntry>(const web::CalibrationCheckRequest&, std::string&)>;
    static constexpr std::chrono::milliseconds kPatience{3000};

    UiCalibrationDesk(std::shared_ptr<UiMessageQueue> ui, CheckOnUi check);

    std::optional<CalibrationEntry> Check(const web::CalibrationCheckRequest& request, std::string& error) override;

private:
    std::shared_ptr<UiMessageQueue> m_ui;
    CheckOnUi m_check;
};
