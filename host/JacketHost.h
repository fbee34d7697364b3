#pragma once

#include "jacket/Jacket.h"

#include <functional>
#include <memory>
#include <string>

// The simulated jacket of a tvk7 run: made from --jacket, --pace and
// --jacket-trace, plugged in unless the source is "none", and driven by the
// script's and the web page's jacket commands.
class JacketHost {
public:
    // Null with the reason for a bad source, pace or trace file.
    static std::unique_ptr<JacketHost> Create(const std::string& source, const std::string& pace,
                                              const std::string& tracePath, std::string& error);

    // "attach", "detach", "codec-loss" or "source SOURCE".
    bool Apply(const std::string& action, std::string* error);
    Jacket& jacket() { return *m_jacket; }

private:
    std::unique_ptr<Jacket> m_jacket;
};
