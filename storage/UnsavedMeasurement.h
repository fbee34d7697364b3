#pragma once

#include <ctime>
#include <functional>
#include <string>

// The data file of the last run, found at a start. The data file starts
// empty at every start; a crash, a power loss or an exit before Save As
// would lose what it held, so a data file that holds any item other than
// the end item is first kept as a measurement file of its own.
class UnsavedMeasurement {
public:
    static constexpr const char* kFolder = "\\My Documents\\";

    struct Result {
        bool kept = false;
        std::string keptPath;  // device path of the kept measurement file
        // It could not be kept: the data file must not be emptied.
        bool mustAppend = false;
        // For the user, once; empty when there is nothing to tell.
        std::string message;
    };

    // Moves what lies beside a measurement along with it, from the old
    // name to the new; false with the reason when it cannot.
    using CarryBeside = std::function<bool(const std::string& from, const std::string& to, std::string& error)>;

    // Cuts a damaged end back to the last whole item, adds an end item when
    // there is none, and moves the file to kFolder under a name with the
    // date and time (beside the data file when kFolder cannot take it),
    // then what lies beside it through `carry` (by default the sidecar
    // alone, renamed). A data file that is missing or holds no item is left
    // alone.
    static Result Keep(const std::string& dataPath, std::time_t now, const CarryBeside& carry = {});

    // "Unsaved 2024-05-01 14-30-05"; the device's names take no colons.
    static std::string BaseName(std::time_t now);
};
