#pragma once

#include "host/FleetStart.h"
#include "host/web/WebPorts.h"

#include <functional>

struct CMeterCore;

// The program's entry point around the application object the executable
// defines: reads the options, sets up the device root, the resources and the
// display backend (the web server, or headless), plays the script, runs the
// application, and returns its exit code (2 for bad options, a bad script or
// a script command that failed; 1 for a root it cannot use, an address it
// cannot listen on, or settings the application could not save at exit).
// sampleMeter reads the meter's state for the web page; it is called on the
// user-interface thread only. Null: the page shows no readings. meter, when
// given, takes the dosimeters of the device's dosimeters file at the start
// and the page's choices of them later. fleet lets --mqtt publish the meter;
// without its hooks --mqtt is refused. checkCalibrator makes the page's
// calibrator checks, on the same thread; null: the page offers none.
using CalibratorChecker =
    std::function<std::optional<CalibrationEntry>(const web::CalibrationCheckRequest&, std::string&)>;
int Tvk7Main(int argc, char** argv, std::function<web::MeterState()> sampleMeter = nullptr, CMeterCore* meter = nullptr,
             FleetHooks fleet = {}, CalibratorChecker checkCalibrator = nullptr);
