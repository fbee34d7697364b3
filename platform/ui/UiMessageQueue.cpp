/*
 * Gathers messages, input, timers and idle work for one thread and hands them out through a single
 * loop, Take, which Get and GetUntil both wrap. The posting functions change the shared state
 * under m_lock and then signal m_wake, which is what ends the owner's sleep. Each pass of Take
 * tries its sources from the top, so whatever arrived during a callback is seen in priority order.
 * The lock is dropped around calls into the window manager and idle functions.
 */
#include "platform/ui/UiMessageQueue.h"

#include "platform/ui/Messages.h"
#include "platform/ui/UiClock.h"
#include "platform/ui/WindowManager.h"

#include <algorithm>

namespace {
// Shared ownership lets a holder on another thread keep the queue alive after this thread ends.
thread_local std::shared_ptr<UiMessageQueue> t_queue;
}

std::shared_ptr<UiMessageQueue> UiMessageQueue::ForThisThread()
{
    if (!t_queue)
        t_queue = std::make_shared<UiMessageQueue>();
    return t_queue;
}

std::shared_ptr<UiMessageQueue> UiMessageQueue::CurrentOrNull() { return t_queue; }

UiMessageQueue::UiMessageQueue() = default;

void UiMessageQueue::Post(const MSG& msg)
{
    {
        std::lock_guard guard(m_lock);
        m_posted.push_back(msg);
        // Overwrites the caller's time with the moment of queueing.
        m_posted.back().time = UiClock::NowMs();
    }
    m_wake.notify_all();
}

bool UiMessageQueue::PostInput(const InputEvent& input) { return PostInputs({input}); }

bool UiMessageQueue::PostInputs(const std::vector<InputEvent>& inputs)
{
    {
        std::lock_guard guard(m_lock);
        // Clamping before the subtraction keeps the unsigned result from wrapping. With 1020
        // events waiting there is room for 4, so a batch of 5 is refused whole.
        if (inputs.size() > kMaxInput - std::min(kMaxInput, m_input.size()))
            return false;
        m_input.insert(m_input.end(), inputs.begin(), inputs.end());
    }
    m_wake.notify_all();
    return true;
}

void UiMessageQueue::PostQuit(int exitCode)
{
    {
        std::lock_guard guard(m_lock);
        // Quit is a flag, not a queue entry, so a second call only replaces the exit code.
        m_quit = true;
        m_quitCode = exitCode;
    }
    m_wake.notify_all();
}

void UiMessageQueue::RunWhenIdle(std::function<void()> fn)
{
    {
        std::lock_guard guard(m_lock);
        m_idle.push_back(std::move(fn));
    }
    m_wake.notify_all();
}

// Must not be called on the owning thread: only Take fulfils the promise, so the owner would wait
// for itself.
LRESULT UiMessageQueue::SendFromOtherThread(const MSG& msg)
{
    // Shared by both threads, so the promise outlives whichever side finishes first.
    auto sent = std::make_shared<Sent>();
    sent->msg = msg;
    std::future<LRESULT> result = sent->result.get_future();
    {
        std::lock_guard guard(m_lock);
        m_sent.push_back(sent);
    }
    m_wake.notify_all();
    return result.get();
}

bool UiMessageQueue::QuitPosted() const
{
    std::lock_guard guard(m_lock);
    return m_quit;
}

int UiMessageQueue::QuitCode() const
{
    std::lock_guard guard(m_lock);
    return m_quitCode;
}

std::uint64_t UiMessageQueue::Sleeps() const
{
    std::lock_guard guard(m_lock);
    return m_sleeps;
}

void UiMessageQueue::SetTimer(HWND hwnd, UINT_PTR id, UINT periodMs)
{
    // A period of 0 becomes 1; otherwise the timer would be due again the moment it was taken.
    std::int64_t period = std::max<std::int64_t>(periodMs, 1);
    {
        std::lock_guard guard(m_lock);
        std::int64_t due = UiClock::NowMs() + period;
        auto it = std::find_if(m_timers.begin(), m_timers.end(),
                               [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
        // The same window and id restart the existing timer with the new period instead of adding
        // a second.
        if (it != m_timers.end()) {
            it->period = period;
            it->due = due;
        } else {
            m_timers.push_back({hwnd, id, period, due});
        }
    }
    m_wake.notify_all();
}

// Needs no wake-up: an owner sleeping towards the removed timer just wakes, finds nothing and
// sleeps again.
bool UiMessageQueue::KillTimer(HWND hwnd, UINT_PTR id)
{
    std::lock_guard guard(m_lock);
    auto it =
        std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == m_timers.end())
        return false;
    m_timers.erase(it);
    return true;
}

void UiMessageQueue::KillTimers(HWND hwnd)
{
    std::lock_guard guard(m_lock);
    std::erase_if(m_timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

std::size_t UiMessageQueue::TimerCount() const
{
    std::lock_guard guard(m_lock);
    return m_timers.size();
}

// Picks the longest overdue timer and rearms it; the caller holds m_lock. A timer due at 100 with
// period 50, taken at 230, is next due at 280.
std::optional<MSG> UiMessageQueue::TakeDueTimer(std::int64_t now)
{
    Timer* best = nullptr;
    for (Timer& t : m_timers) {
        if (t.due <= now && (!best || t.due < best->due))
            best = &t;
    }
    if (!best)
        return std::nullopt;
    // A late tick is not made up for: the next one comes a period after this.
    best->due = now + best->period;
    MSG msg;
    msg.hwnd = best->hwnd;
    msg.message = WM_TIMER;
    msg.wParam = best->id;
    msg.time = now;
    return msg;
}

// The earliest due time, or -1 without timers. The caller holds m_lock, which is not recursive, so
// it must not be locked here.
std::int64_t UiMessageQueue::NextTimerDue() const
{
    std::int64_t next = -1;
    for (const Timer& t : m_timers) {
        if (next < 0 || t.due < next)
            next = t.due;
    }
    return next;
}

bool UiMessageQueue::HasWork()
{
    {
        std::lock_guard guard(m_lock);
        if (!m_sent.empty() || !m_posted.empty() || !m_input.empty() || m_quit || !m_idle.empty())
            return true;
        std::int64_t next = NextTimerDue();
        if (next >= 0 && next <= UiClock::NowMs())
            return true;
    }
    return WindowManager::Get().FindWindowToPaint(this) != nullptr;
}

bool UiMessageQueue::Get(MSG* msg, bool block) { return Take(msg, block, -1); }

bool UiMessageQueue::GetUntil(MSG* msg, std::int64_t deadlineMs) { return Take(msg, true, deadlineMs); }

// Timers and messages sent from other threads stay, as those senders are still blocked on an
// answer.
void UiMessageQueue::Reset()
{
    std::lock_guard guard(m_lock);
    m_quit = false;
    m_quitCode = 0;
    m_posted.clear();
    m_input.clear();
    m_idle.clear();
}

bool UiMessageQueue::Take(MSG* msg, bool block, std::int64_t deadlineMs)
{
    WindowManager& wm = WindowManager::Get();
    for (;;) {
        std::unique_lock lock(m_lock);
        if (!m_sent.empty()) {
            auto sent = m_sent.front();
            m_sent.pop_front();
            lock.unlock();
            // Runs with the lock released, so the handler can post to this queue; setting the
            // value unblocks the sender.
            sent->result.set_value(wm.Deliver(sent->msg.hwnd, sent->msg.message, sent->msg.wParam, sent->msg.lParam));
            continue;
        }
        if (!m_posted.empty()) {
            *msg = m_posted.front();
            m_posted.pop_front();
            return msg->message != WM_QUIT;
        }
        if (!m_input.empty()) {
            InputEvent input = m_input.front();
            m_input.pop_front();
            lock.unlock();
            if (wm.TranslateInput(input, msg))
                return true;
            // Input that yields no message is dropped, and the search restarts from the top.
            continue;
        }
        if (m_quit) {
            // Quit comes once the posted messages are gone, and stays, so
            // that every nested loop sees it.
            *msg = MSG{};
            msg->message = WM_QUIT;
            msg->wParam = WPARAM(m_quitCode);
            return false;
        }
        lock.unlock();

        if (WindowRecord* w = wm.FindWindowToPaint(this)) {
            *msg = MSG{};
            msg->hwnd = w->handle;
            msg->message = WM_PAINT;
            msg->time = UiClock::NowMs();
            return true;
        }

        lock.lock();
        if (auto timer = TakeDueTimer(UiClock::NowMs())) {
            *msg = *timer;
            return true;
        }
        if (!m_idle.empty()) {
            std::vector<std::function<void()>> idle;
            // Swapping the list out lets a function queue more idle work, which then waits for a
            // later pass.
            idle.swap(m_idle);
            lock.unlock();
            wm.PresentFrame();
            for (auto& fn : idle)
                fn();
            continue;
        }
        lock.unlock();
        wm.PresentFrame();
        lock.lock();
        // Work may have arrived while the lock was released for presenting, when its notification
        // had no waiter; sleeping without this look would miss it.
        if (!m_sent.empty() || !m_posted.empty() || !m_input.empty() || m_quit || !m_idle.empty())
            continue;
        // Checked only after every source came up empty, so waiting work is still delivered past
        // the deadline.
        if (!block || (deadlineMs >= 0 && UiClock::NowMs() >= deadlineMs)) {
            *msg = MSG{};
            return false;
        }
        ++m_sleeps;
        std::int64_t until = NextTimerDue();
        // The earlier of timer and deadline wins: a timer at 500 and a deadline at 300 give 300.
        // With neither, until stays -1 and only a notification ends the wait.
        if (deadlineMs >= 0 && (until < 0 || deadlineMs < until))
            until = deadlineMs;
        UiClock::WaitUntil(m_wake, lock, until);
    }
}
