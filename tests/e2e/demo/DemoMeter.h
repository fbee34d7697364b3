#pragma once

#include "host/web/FrameStore.h"
#include "host/web/WebPorts.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// A stand-in for the meter behind the web backend, for the browser tests:
// its own "user-interface thread" takes the posted input, draws a test
// screen that shows what arrived, and presents it to the frame store. Every
// input and jacket action is also written to `log`, one line each. Its
// boxes start and stop a test, raise the over flag, and end the program
// as Exit does (through `exit`).
class DemoMeter : public web::InputSink, public web::JacketControl, public web::MeterStatus {
public:
    // Redraws every tickMs (the clock in the title bar), so that frames keep
    // coming; 0 redraws on input only.
    DemoMeter(web::FrameStore& frames, std::FILE* log, int tickMs, std::function<void()> exit = nullptr);
    ~DemoMeter() override;

    void Post(const web::InputEvent& e) override;
    web::JacketState State() const override;
    bool Attach(std::string& error) override;
    bool Detach(std::string& error) override;
    bool LoseCodec(std::string& error) override;
    bool SetSource(const std::string& form, std::string& error) override;
    web::MeterState Read() const override;

private:
    void Run();
    void Queue(std::function<void()> job);
    void Handle(const web::InputEvent& e);
    void Draw();
    void Log(const std::string& line);
    bool JacketAction(const char* what, bool needsAttached, bool attachedAfter, std::string& error);

    web::FrameStore& m_frames;
    std::FILE* m_log;
    const int m_tickMs;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_quit = false;

    // Guarded by m_mutex.
    web::JacketState m_jacket{true, "scene:street"};
    bool m_panelUp = false;
    bool m_running = false, m_ran = false, m_over = false;
    int m_test = 1;
    int m_codecLosses = 0;
    std::string m_lastStylus = "none", m_lastKey = "none", m_text;
    int m_x = -1, m_y = -1;
    long m_ticks = 0;

    std::function<void()> m_exit;
    std::thread m_thread;
};
