#pragma once

#include <optional>
#include <string>
#include <vector>

namespace collect {

// One message of a meter, checked and turned into the parameters of its
// table's insert: every value is formatted here from what was parsed, and
// goes to the database as a parameter, never as SQL.
struct FleetRow {
    enum class Kind { Interval, Event, Calibration, State, Will };
    Kind kind = Kind::Interval;
    std::string meter;
    // In the order of the insert's $1, $2, ...; nothing stands for NULL.
    std::vector<std::optional<std::string>> params;
};

// The row of a message on PREFIX/METER/KIND, or nothing with the reason
// (one line) when the topic or the message is not one a meter sends.
std::optional<FleetRow> DecodeFleetMessage(const std::string& prefix, const std::string& topic,
                                           const std::string& payload, std::string& error);

}  // namespace collect
