#pragma once

#include "host/ScriptCommand.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class UiMessageQueue;

// Plays an input script into the user-interface thread from a thread of its
// own. Each command's input is queued, then the player waits until the
// user-interface thread has nothing left to do (nested loops included), so
// snapshots show the finished result. Snapshots, menu commands and quit run
// on the user-interface thread itself.
class ScriptPlayer {
public:
    // Jacket actions ("attach", "source tone:1000:94", ...); null when the
    // program has no jacket.
    using JacketHook = std::function<bool(const std::string& action, std::string* error)>;

    ScriptPlayer(std::vector<ScriptCommand> commands, std::string scriptName, std::shared_ptr<UiMessageQueue> ui,
                 JacketHook jacket = nullptr);
    ~ScriptPlayer();

    void Start();
    // Stops waiting (the program is ending) and joins the thread.
    void Stop();

    bool Failed() const;
    // "FILE:LINE: what went wrong" of the first failed command.
    std::string Error() const;
    int Played() const { return m_played; }

private:
    void Run();
    // Runs fn on the user-interface thread when it is idle; false when the
    // program ended first.
    bool OnUiWhenIdle(std::function<void()> fn);
    void Fail(const ScriptCommand& c, const std::string& why);
    bool Play(const ScriptCommand& c);

    std::vector<ScriptCommand> m_commands;
    std::string m_name;
    std::shared_ptr<UiMessageQueue> m_ui;
    JacketHook m_jacket;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_played{0};
    mutable std::mutex m_lock;
    std::string m_error;
};
