/*
 * Reads the trace file afresh for each query, so a test can ask again while lines are still being
 * added. Lines cuts off the times, and the other queries build on it: CallsFrom filters,
 * WritesFrom parses, WaitFor polls.
 */
#include "tests/device/JacketTrace.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

std::vector<std::string> JacketTrace::Lines() const
{
    std::vector<std::string> lines;
    std::ifstream in(m_path);
    // A line without a space is kept whole: find returns npos, and npos + 1 wraps to 0.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(line.find(' ') + 1));
    return lines;
}

std::vector<std::string> JacketTrace::CallsFrom(std::size_t from) const
{
    std::vector<std::string> calls;
    std::vector<std::string> lines = Lines();
    // The index counts unfiltered lines, so a Count() taken before an action marks where its calls
    // begin.
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind("jacket ", 0) != 0)
            calls.push_back(lines[i]);
    return calls;
}

std::vector<std::string> JacketTrace::WritesFrom(std::size_t from) const
{
    std::vector<std::string> writes;
    for (const std::string& line : CallsFrom(from)) {
        std::istringstream words(line);
        std::string op, code, reg, value;
        // substr throws std::out_of_range if a write's third word is under 4 characters or its
        // fourth under 6.
        words >> op >> code >> reg >> value;
        if (op == "write")
            writes.push_back(reg.substr(4) + "=" + value.substr(6));
        else if (op == "format")
            writes.push_back("format " + line.substr(line.find("enable=")));
    }
    return writes;
}

bool JacketTrace::WaitFor(const std::string& text, std::size_t from) const
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        std::vector<std::string> lines = Lines();
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos)
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}
