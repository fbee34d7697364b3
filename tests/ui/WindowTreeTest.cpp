/*
 * Checks the window layer below the controls: creation and destruction, painting and clipping,
 * messages, timers, stylus and key routing, and modal loops. LogWnd writes the messages it handles
 * into a list owned by the test, under the window's name, so one log shows the order across
 * several windows. A test usually creates its windows, pumps once, clears the log, causes one
 * thing and compares the log or the screen's pixels. Tests that count ticks freeze the clock and
 * move it themselves.
 */
#include "tests/support/UiTest.h"

#include "platform/gdi/DC.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/ShellApi.h"
#include "platform/ui/StandardClasses.h"
#include "platform/ui/TitleBar.h"
#include "platform/ui/WindowClass.h"

#include <string>
#include <thread>
#include <vector>

namespace {

// A window that logs what reaches it and paints itself in one colour.
class LogWnd : public CWnd {
public:
    // The log may be null for a window that is judged by its pixels or counters alone. It is not
    // owned and must outlive the window, as destruction is logged too; the tests therefore declare
    // the log first.
    explicit LogWnd(std::vector<std::string>* log, std::string name, COLORREF color = RGB(255, 0, 0))
        : m_log(log), m_name(std::move(name)), m_color(color)
    {
    }

    // Notes the message before passing it on, so that "create" stands ahead of anything the base
    // class might set off.
    int OnCreate(LPCREATESTRUCT cs)
    {
        Note("create");
        return CWnd::OnCreate(cs);
    }
    void OnDestroy() { Note("destroy"); }
    void OnPaint()
    {
        // Constructing the paint DC begins the painting and has the background erased if that was
        // asked for, so "erase" is logged ahead of "paint".
        CPaintDC dc(this);
        Note("paint");
        m_painted++;
        CRect r;
        GetClientRect(&r);
        dc.FillSolidRect(r, m_color);
    }
    // TRUE reports the background as done. Nothing is drawn here, since OnPaint fills the whole
    // client area anyway.
    BOOL OnEraseBkgnd(CDC*)
    {
        Note("erase");
        return TRUE;
    }
    void OnSize(UINT, int cx, int cy) { Note("size " + std::to_string(cx) + "x" + std::to_string(cy)); }
    // A map entry starts at 0 when first touched, so a timer that has not fired yet reads as 0
    // ticks.
    void OnTimer(UINT_PTR id) { m_ticks[id]++; }
    void OnLButtonDown(UINT, CPoint p) { Note("down " + std::to_string(p.x) + "," + std::to_string(p.y)); }
    void OnLButtonUp(UINT, CPoint p) { Note("up " + std::to_string(p.x) + "," + std::to_string(p.y)); }
    void OnLButtonDblClk(UINT, CPoint) { Note("dbl"); }
    void OnKeyDown(UINT vk, UINT, UINT) { Note("key " + std::to_string(vk)); }
    void OnChar(UINT ch, UINT, UINT) { Note(std::string("char ") + char(ch)); }
    // Doubles its argument, so that a sender can tell the handler's answer from a default result
    // of 0: 21 gives 42.
    LRESULT OnPing(WPARAM w, LPARAM)
    {
        Note("ping " + std::to_string(w));
        return LRESULT(w * 2);
    }

    int m_painted = 0;
    std::map<UINT_PTR, int> m_ticks;

protected:
    DECLARE_MESSAGE_MAP()

private:
    void Note(const std::string& what)
    {
        if (m_log)
            m_log->push_back(m_name + ":" + what);
    }
    std::vector<std::string>* m_log;
    std::string m_name;
    COLORREF m_color;
};

// Messages from WM_USER up are free for a window class's own use, so this does not collide with a
// system message.
constexpr UINT WM_PING = WM_USER + 10;

// Handlers are found through this table; a method without a row here would never be called,
// however it is named.
BEGIN_MESSAGE_MAP(LogWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_MESSAGE(WM_PING, &LogWnd::OnPing)
END_MESSAGE_MAP()

bool Has(const std::vector<std::string>& log, const std::string& what)
{
    // Compares whole entries, so the text must include the window's name, as in "top:paint".
    return std::find(log.begin(), log.end(), what) != log.end();
}

using WindowTree = UiTest;

// Positions of a child count from its parent's client area: top starts at y = 52, so the child's
// 10 to 60 becomes 62 to 112 on the screen. Destroying the parent takes the child along, with the
// parent told first, and the child's object stays behind with a null handle.
TEST_F(WindowTree, CreationAndDestructionMessagesComeInOrder)
{
    std::vector<std::string> log;
    LogWnd top(&log, "top");
    ASSERT_TRUE(top.CreateEx(0, nullptr, "Top", WS_POPUP | WS_VISIBLE, {0, 52, 480, 588}, nullptr, 0));
    LogWnd child(&log, "child");
    ASSERT_TRUE(child.Create(nullptr, "Child", WS_CHILD | WS_VISIBLE, {10, 10, 110, 60}, &top, 42));
    EXPECT_EQ(child.GetDlgCtrlID(), 42);
    EXPECT_EQ(top.GetDlgItem(42), &child);
    EXPECT_EQ(child.GetParent(), &top);
    EXPECT_EQ(child.GetWindowText(), "Child");
    CRect r;
    child.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(10, 62, 110, 112));
    top.DestroyWindow();
    EXPECT_FALSE(::IsWindow(child.m_hWnd));
    EXPECT_EQ(child.m_hWnd, nullptr);
    // The height 536 is 588 - 52. No paint appears, because nothing has been pumped.
    std::vector<std::string> expected = {"top:create",        "top:size 480x536", "child:create",
                                         "child:size 100x50", "top:destroy",      "child:destroy"};
    EXPECT_EQ(log, expected);
}

// Both failures are reported through the return value: one for a class name that was never
// registered, the other for a child style given without a parent.
TEST_F(WindowTree, CreateFailsForUnknownClassOrChildWithoutParent)
{
    CWnd a, b;
    EXPECT_FALSE(a.Create("NoSuchClass", "", WS_POPUP, {0, 0, 10, 10}, nullptr, 0));
    EXPECT_FALSE(b.Create(nullptr, "", WS_CHILD, {0, 0, 10, 10}, nullptr, 0));
}

// Painting waits until the queue is pumped, and a parent paints around its children. The child's
// green surviving a full red fill of the parent shows the clipping.
TEST_F(WindowTree, PaintComesWhenIdleClippedToVisibleAreaMinusChildren)
{
    std::vector<std::string> log;
    LogWnd top(&log, "top", RGB(255, 0, 0));
    top.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, {0, 0, 200, 200}, nullptr, 0);
    LogWnd child(&log, "child", RGB(0, 255, 0));
    child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, {50, 50, 100, 100}, &top, 1);
    PumpPending();
    // Pixels read back have red in the high byte, unlike a COLORREF, where RGB(255, 0, 0) has it
    // in the low one.
    EXPECT_EQ(ScreenAt(10, 10), 0xFF0000u);
    EXPECT_EQ(ScreenAt(60, 60), 0x00FF00u);
    // The parent repaints; the child's pixels stay as they are.
    top.Invalidate(FALSE);
    log.clear();
    PumpPending();
    // The child is missing from the log: invalidating the parent does not invalidate its children.
    EXPECT_EQ(log, std::vector<std::string>{"top:paint"});
    EXPECT_EQ(ScreenAt(60, 60), 0x00FF00u);
    // Erasing only when asked.
    top.Invalidate(TRUE);
    log.clear();
    PumpPending();
    EXPECT_EQ(log, (std::vector<std::string>{"top:erase", "top:paint"}));
}

// Hiding a window must make the parent repaint the area that becomes visible, without the test
// invalidating anything, and showing it again must bring the child's own pixels back.
TEST_F(WindowTree, HidingAChildRepaintsWhatWasUnderIt)
{
    std::vector<std::string> log;
    LogWnd top(&log, "top", RGB(255, 0, 0));
    top.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, {0, 0, 200, 200}, nullptr, 0);
    LogWnd child(&log, "child", RGB(0, 255, 0));
    child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, {50, 50, 100, 100}, &top, 1);
    PumpPending();
    child.ShowWindow(SW_HIDE);
    log.clear();
    PumpPending();
    EXPECT_TRUE(Has(log, "top:paint"));
    EXPECT_FALSE(Has(log, "child:paint"));
    EXPECT_EQ(ScreenAt(60, 60), 0xFF0000u);
    child.ShowWindow(SW_SHOW);
    PumpPending();
    EXPECT_EQ(ScreenAt(60, 60), 0x00FF00u);
}

// Nothing is pumped here, so the counter shows what UpdateWindow does by itself: it paints when
// there is an invalid area and does nothing when called again straight after.
TEST_F(WindowTree, UpdateWindowPaintsAtOnceAndOnlyWhenNeeded)
{
    std::vector<std::string> log;
    LogWnd top(&log, "top");
    top.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, nullptr, 0);
    top.UpdateWindow();
    EXPECT_EQ(top.m_painted, 1);
    top.UpdateWindow();
    EXPECT_EQ(top.m_painted, 1);
    top.InvalidateRect(nullptr, FALSE);
    top.UpdateWindow();
    EXPECT_EQ(top.m_painted, 2);
}

// The second window covers the lower right quarter of the first. Repainting the lower one must
// leave that quarter blue until BringWindowToTop changes the order.
TEST_F(WindowTree, OverlappingTopLevelWindowsClipEachOther)
{
    LogWnd low(nullptr, "low", RGB(255, 0, 0));
    low.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, nullptr, 0);
    LogWnd high(nullptr, "high", RGB(0, 0, 255));
    high.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, {50, 50, 150, 150}, nullptr, 0);
    PumpPending();
    low.Invalidate(FALSE);
    PumpPending();
    EXPECT_EQ(ScreenAt(60, 60), 0x0000FFu);
    EXPECT_EQ(ScreenAt(10, 10), 0xFF0000u);
    low.BringWindowToTop();
    PumpPending();
    EXPECT_EQ(ScreenAt(60, 60), 0xFF0000u);
}

TEST_F(WindowTree, SentMessagesRunAtOnceAndPostedOnesFromAnyThread)
{
    std::vector<std::string> log;
    LogWnd top(&log, "top");
    // Created without WS_VISIBLE: messages reach a hidden window as well.
    top.CreateEx(0, nullptr, "", WS_POPUP, {0, 0, 10, 10}, nullptr, 0);
    EXPECT_EQ(top.SendMessage(WM_PING, 21), 42);
    HWND h = top.m_hWnd;
    std::thread other([h] {
        for (int i = 0; i < 3; ++i)
            ::PostMessage(h, WM_PING, WPARAM(i));
    });
    // All three messages are waiting before the first is handled, and they must come out in the
    // order they were posted.
    other.join();
    // Drops the entries from the creation and from the ping that was sent above, which ran without
    // any pumping.
    log.clear();
    PumpPending();
    EXPECT_EQ(log, (std::vector<std::string>{"top:ping 0", "top:ping 1", "top:ping 2"}));
}

// A send across threads blocks the sender until the window's own thread has run the handler and
// returned its result.
TEST_F(WindowTree, SendFromAnotherThreadRunsOnTheWindowsThread)
{
    std::vector<std::string> log;
    LogWnd top(&log, "top");
    top.CreateEx(0, nullptr, "", WS_POPUP, {0, 0, 10, 10}, nullptr, 0);
    HWND h = top.m_hWnd;
    LRESULT got = 0;
    std::thread other([h, &got] { got = ::SendMessage(h, WM_PING, 5); });
    // This thread has to pump before it joins. Joining first would wait for a sender that is
    // itself waiting for the handler to run here.
    while (!Has(log, "top:ping 5"))
        PumpFor(5);
    other.join();
    EXPECT_EQ(got, 10);
}

// The window is made on the heap so that it can be deleted while a message to it is still in the
// queue. That message must vanish without reaching the dead object.
TEST_F(WindowTree, MessagesToADestroyedWindowAreDropped)
{
    std::vector<std::string> log;
    auto* top = new LogWnd(&log, "top");
    top->CreateEx(0, nullptr, "", WS_POPUP, {0, 0, 10, 10}, nullptr, 0);
    HWND h = top->m_hWnd;
    ::PostMessage(h, WM_PING, 1);
    delete top;
    log.clear();
    PumpPending();
    EXPECT_TRUE(log.empty());
    // The old handle stays harmless to use after the window is gone: posting reports failure and
    // sending answers 0.
    EXPECT_FALSE(::PostMessage(h, WM_PING, 1));
    EXPECT_EQ(::SendMessage(h, WM_PING, 1), 0);
}

TEST_F(WindowTree, TimersTickWithTheirIdsUntilKilled)
{
    Clock::Freeze();
    LogWnd top(nullptr, "top");
    top.CreateEx(0, nullptr, "", WS_POPUP, {0, 0, 10, 10}, nullptr, 0);
    top.SetTimer(1, 200);
    top.SetTimer(2, 500);
    // In 2100 ms the first timer is due at 200, 400 and so on up to 2000, which is 10 times, and
    // the second at 500, 1000, 1500 and 2000.
    Advance(2100, 50);
    EXPECT_EQ(top.m_ticks[1], 10);
    EXPECT_EQ(top.m_ticks[2], 4);
    // Setting a timer again restarts its period.
    top.SetTimer(2, 1000);
    // The second timer was set anew at 2100 ms and is now due at 3100. After 900 ms the clock
    // stands at 3000, so no tick has come yet; the 600 ms further down take it past that point.
    Advance(900, 50);
    EXPECT_EQ(top.m_ticks[2], 4);
    top.KillTimer(1);
    int before = top.m_ticks[1];
    Advance(600, 50);
    EXPECT_EQ(top.m_ticks[1], before);
    EXPECT_EQ(top.m_ticks[2], 5);
    top.DestroyWindow();
    // Destroying the window removes its remaining timer from the queue without a KillTimer call.
    EXPECT_EQ(m_queue->TimerCount(), 0u);
}

TEST_F(WindowTree, ALateTickIsNotMadeUpFor)
{
    Clock::Freeze();
    LogWnd top(nullptr, "top");
    top.CreateEx(0, nullptr, "", WS_POPUP, {0, 0, 10, 10}, nullptr, 0);
    top.SetTimer(1, 200);
    // The clock counts in microseconds here, so this is one second, or five periods of 200 ms, in
    // a single step. Only one tick follows, not five.
    Clock::Advance(1000 * 1000);  // five periods pass while the thread is busy
    PumpPending();
    EXPECT_EQ(top.m_ticks[1], 1);
}

// The clock is not frozen in this test, because the deadline has to arrive by itself. The wait
// ends with FALSE and an empty message when nothing came in time.
TEST_F(WindowTree, TheIdleLoopSleepsInsteadOfSpinning)
{
    LogWnd top(nullptr, "top");
    top.CreateEx(0, nullptr, "", WS_POPUP, {0, 0, 10, 10}, nullptr, 0);
    PumpPending();
    std::uint64_t before = m_queue->Sleeps();
    MSG msg;
    // Nothing to do for 300 ms: one sleep (a spurious wake-up may add one).
    EXPECT_FALSE(m_queue->GetUntil(&msg, Clock::NowMs() + 300));
    EXPECT_EQ(msg.message, WM_NULL);
    std::uint64_t sleeps = m_queue->Sleeps() - before;
    EXPECT_GE(sleeps, 1u);
    EXPECT_LE(sleeps, 3u);
}

TEST_F(WindowTree, StylusGoesToTheWindowUnderItInClientCoordinates)
{
    std::vector<std::string> log;
    LogWnd top(&log, "top");
    top.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, {0, 52, 480, 588}, nullptr, 0);
    LogWnd child(&log, "child");
    child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, {100, 100, 200, 200}, &top, 1);
    PumpPending();
    log.clear();
    // The child's origin on the screen is (100, 152), the parent's 52 included, so (150, 160)
    // arrives as (50, 8). The second tap misses the child and counts from the parent's origin.
    Tap(150, 160);
    Tap(10, 60);
    EXPECT_EQ(log, (std::vector<std::string>{"child:down 50,8", "child:up 50,8", "top:down 10,8", "top:up 10,8"}));
}

// The tap lies far outside the child's 50 by 50 pixels, yet goes to it while it holds the capture.
// Once released, the same point belongs to the parent again.
TEST_F(WindowTree, CaptureKeepsTheStylusWithOneWindow)
{
    std::vector<std::string> log;
    LogWnd top(&log, "top");
    top.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, {0, 0, 480, 640}, nullptr, 0);
    LogWnd child(&log, "child");
    child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, &top, 1);
    PumpPending();
    child.SetCapture();
    log.clear();
    Tap(300, 300);
    EXPECT_EQ(log, (std::vector<std::string>{"child:down 300,300", "child:up 300,300"}));
    ::ReleaseCapture();
    log.clear();
    Tap(300, 300);
    EXPECT_EQ(log, (std::vector<std::string>{"top:down 300,300", "top:up 300,300"}));
}

// Makes the same two quick taps, two pixels apart in x and one in y, on a window class with
// CS_DBLCLKS and on one without it.
TEST_F(WindowTree, DoubleTapsOnlyForClassesThatAskForThem)
{
    struct Case {
        UINT classStyle;
        bool expectDouble;
    };
    for (Case c : {Case{CS_DBLCLKS, true}, Case{0, false}}) {
        std::vector<std::string> log;
        LogWnd top(&log, "w");
        // The name is copied into a string of its own, as the returned text may sit in a buffer
        // that a later registration reuses.
        std::string cls = AfxRegisterWndClass(c.classStyle);
        top.CreateEx(0, cls.c_str(), "", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, nullptr, 0);
        PumpPending();
        log.clear();
        Tap(10, 10);
        Tap(12, 11);
        EXPECT_EQ(Has(log, "w:dbl"), c.expectDouble) << c.classStyle;
        top.DestroyWindow();
    }
}

// With no other window under the point, a disabled window leaves the tap without a receiver, and
// the log stays empty.
TEST_F(WindowTree, DisabledWindowsGetNoStylus)
{
    std::vector<std::string> log;
    LogWnd top(&log, "top");
    top.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, nullptr, 0);
    top.EnableWindow(FALSE);
    PumpPending();
    log.clear();
    Tap(10, 10);
    EXPECT_TRUE(log.empty());
}

// Ordinary keys follow the focus, while a key tied to a window by SHSetAppKeyWndAssoc goes there
// although the focus is elsewhere.
TEST_F(WindowTree, KeysGoToFocusAndAppKeysToTheirWindow)
{
    std::vector<std::string> log;
    LogWnd a(&log, "a"), b(&log, "b");
    a.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, nullptr, 0);
    b.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, {0, 100, 100, 200}, nullptr, 0);
    a.SetFocus();
    EXPECT_TRUE(SHSetAppKeyWndAssoc(0xC1, b.m_hWnd));
    EXPECT_FALSE(SHSetAppKeyWndAssoc(0x41, b.m_hWnd));  // not an application key
    PumpPending();
    log.clear();
    Key(VK_UP);
    Key(0xC1);
    Key('X');
    // The key 0xC1 is 193. Only 'X' also yields a character, in lower case since Shift is not
    // held; the arrow key has none.
    EXPECT_EQ(log, (std::vector<std::string>{"a:key 38", "b:key 193", "a:key 88", "a:char x"}));
}

TEST_F(WindowTree, WaitingInputIsBoundedAndAGroupGoesInWholeOrNotAtAll)
{
    std::vector<std::string> log;
    LogWnd a(&log, "a");
    a.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, nullptr, 0);
    a.SetFocus();
    PumpPending();
    log.clear();
    // Builds bare character events, so that each one accepted adds exactly one line to the log and
    // the two can be counted against each other.
    auto typed = [](char c) {
        InputEvent e;
        e.kind = InputEvent::Kind::Char;
        e.code = UINT(c);
        return e;
    };
    // Stops one short of the limit: with room for 4 events it would queue 3 and leave a single
    // place.
    for (std::size_t i = 0; i + 1 < UiMessageQueue::kMaxInput; ++i)
        ASSERT_TRUE(WindowManager::Get().PostInput(typed('a'))) << i;
    // Two do not fit in the one place left: neither is queued.
    EXPECT_FALSE(WindowManager::Get().PostInputs({typed('b'), typed('c')}));
    EXPECT_TRUE(WindowManager::Get().PostInput(typed('d')));
    EXPECT_FALSE(WindowManager::Get().PostInput(typed('e')));
    PumpPending();
    // A full log with "d" at the end shows that neither "b" nor "c" slipped in and that "e" was
    // dropped.
    ASSERT_EQ(log.size(), UiMessageQueue::kMaxInput);
    EXPECT_EQ(log.back(), "a:char d");
    EXPECT_EQ(std::count(log.begin(), log.end(), "a:char a"), std::ptrdiff_t(UiMessageQueue::kMaxInput - 1));
    // Once taken, there is room again.
    log.clear();
    EXPECT_TRUE(WindowManager::Get().PostInputs({typed('f'), typed('g')}));
    PumpPending();
    EXPECT_EQ(log, (std::vector<std::string>{"a:char f", "a:char g"}));
}

TEST_F(WindowTree, MovingAndResizingTellTheWindowAndRepaintBoth)
{
    std::vector<std::string> log;
    LogWnd top(&log, "top", RGB(255, 0, 0));
    top.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, {0, 0, 300, 300}, nullptr, 0);
    LogWnd child(&log, "child", RGB(0, 255, 0));
    child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, {10, 10, 60, 60}, &top, 1);
    PumpPending();
    log.clear();
    // The arguments are a position followed by width and height, so the child now covers x 100 to
    // 180 and y 100 to 140. The point (20, 20) is uncovered and turns red.
    child.MoveWindow(100, 100, 80, 40);
    PumpPending();
    EXPECT_TRUE(Has(log, "child:size 80x40"));
    EXPECT_TRUE(Has(log, "top:paint"));  // what the child uncovered
    EXPECT_EQ(ScreenAt(20, 20), 0xFF0000u);
    EXPECT_EQ(ScreenAt(150, 120), 0x00FF00u);
    log.clear();
    child.MoveWindow(120, 100, 80, 40);  // moved, same size: no size message
    PumpPending();
    EXPECT_FALSE(Has(log, "child:size 80x40"));
    EXPECT_TRUE(Has(log, "child:paint"));
}

// Setting up the shell twice must not create a second title bar, so the top-level windows of its
// class are counted.
TEST_F(WindowTree, ShellInitialisationHappensOnce)
{
    SHInitExtraControls();
    SHInitExtraControls();
    int bars = 0;
    for (WindowRecord* t : WindowManager::Get().Root()->children)
        bars += t->cls && t->cls->name == TitleBar::kClassName;
    EXPECT_EQ(bars, 1);
    CRect r;
    TitleBar::Get().GetWindowRect(&r);
    EXPECT_EQ(r, CRect(0, 0, 480, 52));
}

// A window that runs a nested loop and ends it from a posted message.
class ModalWnd : public LogWnd {
public:
    using LogWnd::LogWnd;
    // The message's first parameter becomes the value RunModalLoop returns, so the poster chooses
    // the result.
    LRESULT OnEnd(WPARAM w, LPARAM)
    {
        EndModalLoop(int(w));
        return 0;
    }

protected:
    DECLARE_MESSAGE_MAP()
};

constexpr UINT WM_END = WM_USER + 11;

// Names LogWnd as the base, so messages without a row here are looked up in its table.
BEGIN_MESSAGE_MAP(ModalWnd, LogWnd)
    ON_MESSAGE(WM_END, &ModalWnd::OnEnd)
END_MESSAGE_MAP()

TEST_F(WindowTree, ModalLoopKeepsOtherWindowsTimersRunning)
{
    // A loop run by one window must serve the timers of another as well as its own. The clock is
    // frozen, so only the second thread moves it.
    Clock::Freeze();
    LogWnd ticker(nullptr, "ticker");
    ticker.CreateEx(0, nullptr, "", WS_POPUP, {0, 0, 10, 10}, nullptr, 0);
    ticker.SetTimer(7, 200);
    ModalWnd modal(nullptr, "modal");
    modal.CreateEx(0, nullptr, "", WS_POPUP, {0, 0, 10, 10}, nullptr, 0);
    // Inherited table rows still dispatch (ON_WM_TIMER comes from LogWnd).
    modal.SetTimer(9, 1000);
    HWND h = modal.m_hWnd;
    // Started before the loop, because RunModalLoop does not return until the posted message ends
    // it. Fifteen steps of 100 ms are 1500 ms, which gives the 200 ms timer 7 ticks, the last at
    // 1400, and the 1000 ms timer one.
    std::thread outside = AdvanceFromOutside(15, 100, [h] { ::PostMessage(h, WM_END, 3); });
    int result = modal.RunModalLoop();
    outside.join();
    EXPECT_EQ(result, 3);
    EXPECT_EQ(ticker.m_ticks[7], 7);
    EXPECT_EQ(modal.m_ticks[9], 1);
}

// The quit is posted before the loop begins, and no WM_END is ever sent, so the loop can end only
// because of the quit. It must not use the quit up: the GetMessage that follows still returns
// FALSE with the exit code 4, which lets outer loops end too.
TEST_F(WindowTree, QuitEndsNestedLoopsAndStays)
{
    ModalWnd modal(nullptr, "modal");
    modal.CreateEx(0, nullptr, "", WS_POPUP, {0, 0, 10, 10}, nullptr, 0);
    ::PostQuitMessage(4);
    modal.RunModalLoop();
    MSG msg;
    EXPECT_FALSE(::GetMessage(&msg));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 4u);
}

}  // namespace
