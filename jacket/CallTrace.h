#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// The jacket's call trace: one line per driver call, and one per change
// made to the jacket from outside, each starting with the clock time in
// seconds:
//   12.345678 write 0x80002404 reg=1 value=0x043F ok routing A ...
//   12.345701 samples 0x80002808 in=8820 out=0 ok bytes=8820
//   12.400000 jacket detach
// A trace without a file writes nothing.
class CallTrace {
public:
    // Null with the reason when the file cannot be written.
    static std::shared_ptr<CallTrace> Open(const std::string& path, std::string& error);
    static std::shared_ptr<CallTrace> None() { return std::make_shared<CallTrace>(nullptr); }

    explicit CallTrace(std::FILE* file) : m_file(file) {}
    ~CallTrace();
    CallTrace(const CallTrace&) = delete;
    CallTrace& operator=(const CallTrace&) = delete;

    bool IsOn() const { return m_file != nullptr; }
    void Line(std::string_view text);

private:
    std::mutex m_mutex;
    std::FILE* m_file;
};
