/*
 * Tests both directions of the web display: input events posted to it must reach the windows, and
 * painted screens must reach the frame store as pictures and patches. Input tests post events and
 * pump the messages. Output tests make the display the window manager's backend, paint by pumping,
 * then flush or wait for a frame. They take the backend away again at the end, because the display
 * goes with the fixture.
 */
#include "tests/support/UiTest.h"

#include "host/WebDisplay.h"
#include "platform/ui/CButton.h"
#include "platform/ui/CEdit.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/WindowClass.h"

namespace {

class WebInput : public UiTest {
protected:
    void Send(web::InputEvent::Kind kind, int x = 0, int y = 0, int vk = 0, std::string text = {})
    {
        web::InputEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.vk = vk;
        e.text = std::move(text);
        display.Post(e);
    }
    web::FrameStore frames;
    // Declared after the store it refers to, so it is destroyed first.
    WebDisplay display{frames};
};

// A parent window that counts the clicks its child buttons report.
class Clicks : public CWnd {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        // The high word of wParam is the notification code; the comparison adds 1 for a click and
        // 0 for other notifications.
        clicks += HIWORD(wParam) == BN_CLICKED;
        return TRUE;
    }
    int clicks = 0;
};

TEST_F(WebInput, StylusKeysAndTextReachTheWindows)
{
    Clicks host;
    host.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, {0, 52, 480, 588}, nullptr, 0);
    CButton button;
    button.Create("Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, {10, 10, 110, 50}, &host, 5);
    CEdit edit;
    edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, {10, 100, 300, 140}, &host, 6);
    PumpPending();
    // Events are in screen coordinates. The host starts at row 52, so (50, 80) is (50, 28) inside
    // it, within the button's 10 to 110 by 10 to 50.
    Send(web::InputEvent::Kind::Down, 50, 80);
    Send(web::InputEvent::Kind::Up, 50, 80);
    PumpPending();
    EXPECT_EQ(host.clicks, 1);
    // Text and keys go to the focused window, so the edit needs the focus before they are sent.
    edit.SetFocus();
    Send(web::InputEvent::Kind::Text, 0, 0, 0, "Zoë");
    // The caret stands after the last letter; one step left puts it before the ë, and backspace
    // then removes the o.
    Send(web::InputEvent::Kind::Key, 0, 0, VK_LEFT);
    Send(web::InputEvent::Kind::Key, 0, 0, VK_BACK);
    PumpPending();
    EXPECT_EQ(edit.GetWindowText(), "Zë");
}

TEST_F(WebInput, PresentedFramesReachTheStoreAndThePanelStateIsTold)
{
    WindowManager::Get().SetBackend(&display);
    CWnd w;
    w.CreateEx(0, AfxRegisterWndClass(0, nullptr, GetSysColorBrush(COLOR_WINDOW)).c_str(), "", WS_POPUP | WS_VISIBLE,
               {0, 0, 100, 100}, nullptr, 0);
    PumpPending();
    display.Flush();
    EXPECT_GE(display.Frames(), 1);
    web::Frame f = frames.Newest();
    ASSERT_TRUE(f.picture && f.picture->Png());
    // A PNG begins with one non-text byte followed by these three letters.
    EXPECT_EQ(f.picture->Png()->substr(1, 3), "PNG");
    EXPECT_FALSE(display.Read().panelUp);
    display.SipChanged(true, {});
    EXPECT_TRUE(display.Read().panelUp);
    WindowManager::Get().SetBackend(nullptr);
}

TEST_F(WebInput, EachFrameCarriesThePatchOfTheRowsThatChanged)
{
    WindowManager::Get().SetBackend(&display);
    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0, nullptr, GetSysColorBrush(COLOR_WINDOW)).c_str(), "", WS_POPUP | WS_VISIBLE,
                  {0, 52, 480, 588}, nullptr, 0);
    CButton button;
    button.Create("Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, {10, 200, 110, 240}, &host, 5);
    PumpPending();
    display.Flush();
    // The button is already painted in this frame, so hiding it is the one change the next frame
    // has to carry.
    const web::Frame first = frames.Newest();
    ASSERT_GE(first.number, 1u);
    button.ShowWindow(SW_HIDE);
    PumpPending();
    display.Flush();
    const web::Frame second = frames.Newest();
    // Exactly one frame more: hiding and repainting must not be split over two.
    ASSERT_EQ(second.number, first.number + 1);
    ASSERT_TRUE(second.patch && second.patch->png);
    EXPECT_EQ(second.patch->png->substr(1, 3), "PNG");
    // The button was at rows 252 to 291 and columns 10 to 109 of the screen.
    const web::FramePatch& p = *second.patch;
    // The columns are only bounded, which leaves room for edge pixels that equal the background.
    EXPECT_GE(p.x, 10);
    EXPECT_LE(p.x + p.width, 110);
    // The host's top 52 plus the button's top 200 gives row 252, and 240 - 200 gives 40 rows.
    EXPECT_EQ(p.bands, "252:40");
    // This has to come before the call to Png(), which asks for the whole picture.
    EXPECT_EQ(second.picture->Encoded(), nullptr) << "the whole screen waits until a viewer needs it";
    ASSERT_TRUE(second.picture->Png());
    WindowManager::Get().SetBackend(nullptr);
}

TEST_F(WebInput, AScreenNobodyWatchesIsEncodedOnlyWhenAViewerAsks)
{
    using namespace std::chrono_literals;
    WindowManager::Get().SetBackend(&display);
    CWnd w;
    w.CreateEx(0, AfxRegisterWndClass(0, nullptr, GetSysColorBrush(COLOR_WINDOW)).c_str(), "", WS_POPUP | WS_VISIBLE,
               {0, 0, 100, 100}, nullptr, 0);
    PumpPending();
    // Nothing is made of it while no viewer has asked...
    EXPECT_EQ(frames.WaitNewer(0, 300ms).number, 0u);
    EXPECT_EQ(display.Frames(), 0);
    // ...and the screen that waited is there soon after one asks.
    frames.Want(1s);
    // No repaint or Flush happens in between, so the frame must come from the screen painted
    // earlier. The ten seconds are an upper limit; the wait ends as soon as the frame is there.
    const web::Frame f = frames.WaitNewer(0, 10s);
    EXPECT_EQ(f.number, 1u);
    ASSERT_TRUE(f.picture && f.picture->Png());
    EXPECT_EQ(f.picture->Png()->substr(1, 3), "PNG");
    WindowManager::Get().SetBackend(nullptr);
}

}  // namespace
