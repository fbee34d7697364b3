#include "host/ScriptPlayer.h"

#include "host/InputPoster.h"
#include "platform/afx/CWinApp.h"
#include "platform/gdi/PngFile.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/CCommandBar.h"
#include "platform/ui/MessageBoxWindow.h"
#include "platform/ui/StandardClasses.h"
#include "platform/ui/UiMessageQueue.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowManager.h"

#include <chrono>
#include <future>

namespace {

// The control `click` or `set` names in the dialog or message box in front,
// if a user could act on it; otherwise null, and why.
HWND ControlToAct(const ScriptCommand& c, std::string* why)
{
    WindowRecord* front = WindowManager::Get().ForegroundWindow();
    CWnd* top = front ? CWnd::FromHandle(front->handle) : nullptr;
    const std::string kind = top ? top->GetClassName() : std::string();
    if (kind != kDialogClass && kind != MessageBoxWindow::kClassName) {
        *why = "no dialog or message box is open";
        return nullptr;
    }
    const std::string where = " in \"" + top->GetWindowText() + "\"";
    const std::string id = std::to_string(c.id);
    HWND h = ::GetDlgItem(top->m_hWnd, c.id);
    CWnd* control = h ? CWnd::FromHandle(h) : nullptr;
    if (!control) {
        *why = "there is no control " + id + where;
        return nullptr;
    }
    const std::string cls = control->GetClassName();
    if (c.kind == ScriptCommand::Kind::Click && cls != kButtonClass)
        *why = "control " + id + where + " is no button";
    else if (c.kind == ScriptCommand::Kind::Set && cls != kEditClass)
        *why = "control " + id + where + " is no edit field";
    else if (!control->IsWindowVisible())
        *why = "control " + id + where + " is hidden";
    else if (!control->IsWindowEnabled())
        *why = "control " + id + where + " is disabled";
    else if (c.kind == ScriptCommand::Kind::Set && (control->GetStyle() & ES_READONLY))
        *why = "control " + id + where + " is read-only";
    return why->empty() ? h : nullptr;
}

// What a tap on a button sends: the focus, then its own click, so that radio
// groups and check boxes follow and a message box gives its answer. And
// what typing a whole new text into a field does: the focus, the text
// replaced, its change told, the caret after it.
void Act(HWND control, const ScriptCommand& c)
{
    ::SetFocus(control);
    if (!::IsWindow(control))
        return;
    if (c.kind == ScriptCommand::Kind::Click) {
        ::SendMessage(control, BM_CLICK);
        return;
    }
    ::SetWindowText(control, c.text);
    if (::IsWindow(control)) {
        const std::size_t end = ::GetWindowText(control).size();
        ::SendMessage(control, EM_SETSEL, WPARAM(end), LPARAM(end));
    }
}

}  // namespace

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
    bool queued = true;
    switch (c.kind) {
    case ScriptCommand::Kind::Tap:
        queued = inputposter::Stylus(K::StylusDown, c.x, c.y) && inputposter::Stylus(K::StylusUp, c.x, c.y);
        break;
    case ScriptCommand::Kind::Down:
        queued = inputposter::Stylus(K::StylusDown, c.x, c.y);
        break;
    case ScriptCommand::Kind::Up:
        queued = inputposter::Stylus(K::StylusUp, c.x, c.y);
        break;
    case ScriptCommand::Kind::DoubleTap:
        for (int i = 0; i < 2 && queued; ++i)
            queued = inputposter::Stylus(K::StylusDown, c.x, c.y) && inputposter::Stylus(K::StylusUp, c.x, c.y);
        break;
    case ScriptCommand::Kind::Key:
        queued = inputposter::Key(c.key, c.ctrl, c.shift);
        break;
    case ScriptCommand::Kind::Text:
        queued = inputposter::Text(c.text);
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
        bool ok = false;
        const bool release = c.text.rfind("release ", 0) == 0;
        if (!release) {
            ok = m_jacket && m_jacket(c.text, &error);
        } else if (m_jacket) {
            // The view waits while the meter takes the released chunks, so
            // that it gets them all at one tick, as on every run.
            if (!OnUiWhenIdle([&] { ok = m_jacket(c.text, &error); }))
                return false;
        }
        if (!ok) {
            Fail(c, "jacket " + c.text + ": " + error);
            return false;
        }
        // The meter's view takes recorded intervals every 200 ms. Once a
        // tick's time has passed, the idle wait below comes after that tick
        // (timers go before idle work): the view has written and shown them.
        constexpr std::uint32_t kViewTickMs = 200;
        if (release)
            Thread::Sleep(kViewTickMs + 1);
        break;
    }
    case ScriptCommand::Kind::Click:
    case ScriptCommand::Kind::Set: {
        // Checked and done in one step of the loop. The act may open a nested
        // loop (a question) that the next commands answer, so the player
        // goes on once it has begun.
        auto checked = std::make_shared<std::promise<std::string>>();
        std::future<std::string> why = checked->get_future();
        m_ui->RunWhenIdle([c, checked] {
            std::string error;
            HWND control = ControlToAct(c, &error);
            checked->set_value(error);
            if (control)
                Act(control, c);
        });
        while (why.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
            if (m_stop)
                return false;
        }
        if (std::string error = why.get(); !error.empty()) {
            Fail(c, (c.kind == ScriptCommand::Kind::Click ? "click " : "set ") + std::to_string(c.id) + ": " + error);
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
    if (!queued) {
        Fail(c, "the input queue is full (" + std::to_string(UiMessageQueue::kMaxInput) + " events)");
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
