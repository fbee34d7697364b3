#pragma once

#include "platform/gdi/BitmapResourceTable.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/ShellMetrics.h"
#include "res/ProgramBitmaps.h"
#include "tests/support/UiTest.h"

// Window-system tests with the program's bitmaps installed and a window in
// the view's place (the client area) for pages and pop-ups to sit on.
class SkinFixture : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        m_previous = BitmapResourceTable::SetCurrent(&ProgramBitmaps());
        ASSERT_TRUE(m_view.CreateEx(0, nullptr, "view", WS_POPUP | WS_VISIBLE, shell::kClientArea, nullptr, 0));
        PumpPending();
    }
    void TearDown() override
    {
        m_view.DestroyWindow();
        UiTest::TearDown();
        BitmapResourceTable::SetCurrent(m_previous);
    }
    // A point of the view's client area on the screen.
    static CPoint OnScreen(int x, int y) { return {shell::kClientArea.left + x, shell::kClientArea.top + y}; }
    // Queues a tap at view coordinates; it reaches whatever window is there
    // when the loop takes it.
    static void PostTapAt(int x, int y)
    {
        PostStylus(InputEvent::Kind::StylusDown, x, y);
        PostStylus(InputEvent::Kind::StylusUp, x, y);
    }
    static void PostStylus(InputEvent::Kind kind, int x, int y)
    {
        InputEvent e;
        e.kind = kind;
        e.pt = OnScreen(x, y);
        WindowManager::Get().PostInput(e);
    }
    // A rectangle of the screen, given in view coordinates.
    static Surface Shot(const CRect& viewRect)
    {
        Surface s(viewRect.Width(), viewRect.Height());
        const CPoint o = OnScreen(viewRect.left, viewRect.top);
        for (int y = 0; y < viewRect.Height(); ++y) {
            for (int x = 0; x < viewRect.Width(); ++x)
                s.Set(x, y, ScreenAt(o.x + x, o.y + y));
        }
        return s;
    }

    CWnd m_view;
    const BitmapResourceTable* m_previous = nullptr;
};
