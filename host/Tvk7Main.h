#pragma once

#include "host/web/WebPorts.h"

#include <functional>

// The program's entry point around the application object the executable
// defines: reads the options, sets up the device root, the resources and the
// display backend (the web server, or headless), plays the script, runs the
// application, and returns its exit code (2 for bad options, a bad script, a
// script command that failed or an address it cannot listen on).
// sampleMeter reads the meter's state for the web page; it is called on the
// user-interface thread only. Null: the page shows no readings.
// checkCalibrator makes the page's calibrator checks, on the same thread;
// null: the page offers none.
using CalibratorChecker =
    std::function<std::optional<CalibrationEntry>(const web::CalibrationCheckRequest&, std::string&)>;
int Tvk7Main(int argc, char** argv, std::function<web::MeterState()> sampleMeter = nullptr,
             CalibratorChecker checkCalibrator = nullptr);
