#include "host/ScriptPlayer.h"

#include "host/InputPoster.h"
#include "platform/afx/CWinApp.h"
#include "platform/gdi/PngFile.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/CCommandBar.h"
#include "platform/ui/UiMessageQueue.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowManager.h"

#include <chrono>
#include <future>

ScriptPlayer::ScriptPlayer(std::vector<ScriptCommand> commands, std::string scriptName,
                           std::shared_ptr<UiMessageQueue> ui, JacketHook jacket)
    : m_commands(std::move(commands)), m_name(std::move(scriptName)), m_ui(std::move(ui)), m_jacket(std::move(jacket))
{
}

ScriptPlayer::~ScriptPlayer() { Stop(); }

void ScriptPlayer::Start()
{
    m_thread = std::thread([this] { Run(); });
}

void ScriptPlayer::Stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

bool ScriptPlayer::Failed() const
{
    std::lock_guard guard(m_lock);
    return !m_error.empty();
}

std::string ScriptPlayer::Error() const
{
    std::lock_guard guard(m_lock);
    return m_error;
}

void ScriptPlayer::Fail(const ScriptCommand& c, const std::string& why)
{
    std::lock_guard guard(m_lock);
    if (m_error.empty())
        m_error = m_name + ":" + std::to_string(c.line) + ": " + why;
}

bool ScriptPlayer::OnUiWhenIdle(std::function<void()> fn)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> f = done->get_future();
    m_ui->RunWhenIdle([fn = std::move(fn), done] {
        fn();
        done->set_value();
    });
    while (f.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (m_stop)
            return false;
    }
    return true;
}

bool ScriptPlayer::Play(const ScriptCommand& c)
{
    using K = InputEvent::Kind;
    switch (c.kind) {
    case ScriptCommand::Kind::Tap:
        inputposter::Stylus(K::StylusDown, c.x, c.y);
        inputposter::Stylus(K::StylusUp, c.x, c.y);
        break;
    case ScriptCommand::Kind::Down:
        inputposter::Stylus(K::StylusDown, c.x, c.y);
        break;
    case ScriptCommand::Kind::Up:
        inputposter::Stylus(K::StylusUp, c.x, c.y);
        break;
    case ScriptCommand::Kind::DoubleTap:
        for (int i = 0; i < 2; ++i) {
            inputposter::Stylus(K::StylusDown, c.x, c.y);
            inputposter::Stylus(K::StylusUp, c.x, c.y);
        }
        break;
    case ScriptCommand::Kind::Key:
        inputposter::Key(c.key, c.ctrl, c.shift);
        break;
    case ScriptCommand::Kind::Text:
        inputposter::Text(c.text);
        break;
    case ScriptCommand::Kind::Wait:
        // On the system clock, so a sped-up clock shortens it.
        for (long left = c.waitMs; left > 0 && !m_stop; left -= 100)
            Thread::Sleep(std::uint32_t(std::min(left, 100L)));
        break;
    case ScriptCommand::Kind::Menu: {
        std::string error;
        bool ok = false;
        if (!OnUiWhenIdle([&] {
                CCommandBar* bar = CCommandBar::FromFrame(AfxGetMainWnd());
                if (!bar)
                    error = "the program has no menu bar";
                else
                    ok = bar->Invoke(c.text, &error);
            })) {
            return false;
        }
        if (!ok) {
            Fail(c, "menu " + c.text + ": " + error);
            return false;
        }
        break;
    }
    case ScriptCommand::Kind::Snapshot: {
        std::string error;
        bool ok = false;
        if (!OnUiWhenIdle([&] { ok = PngFile::Write(*WindowManager::Get().Screen(), c.text, &error); }))
            return false;
        if (!ok) {
            Fail(c, "snapshot " + c.text + ": " + error);
            return false;
        }
        break;
    }
    case ScriptCommand::Kind::Jacket: {
        std::string error = "this program has no jacket";
        if (!m_jacket || !m_jacket(c.text, &error)) {
            Fail(c, "jacket " + c.text + ": " + error);
            return false;
        }
        break;
    }
    case ScriptCommand::Kind::Quit:
        OnUiWhenIdle([] {
            // Closing the main window ends the program as Exit does.
            if (CWnd* main = AfxGetMainWnd())
                main->PostMessage(WM_CLOSE);
            else
                ::PostQuitMessage(0);
        });
        return false;
    }
    // Let the input take effect before the next command.
    return OnUiWhenIdle([] {});
}

void ScriptPlayer::Run()
{
    if (!OnUiWhenIdle([] {}))
        return;  // the program is up and idle
    for (const ScriptCommand& c : m_commands) {
        if (m_stop)
            return;
        bool go = Play(c);
        ++m_played;
        if (!go)
            break;
    }
    if (Failed() && !m_stop) {
        OnUiWhenIdle([] {
            if (CWnd* main = AfxGetMainWnd())
                main->PostMessage(WM_CLOSE);
            else
                ::PostQuitMessage(1);
        });
    }
}
