#pragma once

#include <optional>
#include <string>

// The note an event's clip carries in its comment: the calibration its
// samples were measured with, so that the clip reads the levels the meter
// read. A sample is counts / 32768.
std::string ClipNote(double calibrationDb);
// The calibration of a clip's comment; nothing for any other comment.
std::optional<double> ClipCalibration(const std::string& comment);
