/*
 * Shows an on-screen keyboard and turns taps into input events posted to the window manager. The
 * keys are laid out once, at construction, and hit testing and painting both read that list.
 * Stylus down remembers the key and stylus up types it if it is still the same one. Shift is a
 * latch kept between taps and spent by the next single-character key.
 */
#include "platform/ui/SoftInputPanel.h"

#include "platform/gdi/DC.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/DisplayBackend.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/ShellMetrics.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/UiFonts.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowClass.h"

BEGIN_MESSAGE_MAP(SoftInputPanel, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

SoftInputPanel& SoftInputPanel::Get()
{
    static SoftInputPanel* panel = new SoftInputPanel;  // lives with the screen
    // Runs on every call, so the window is made again if its handle has gone.
    panel->EnsureWindow();
    return *panel;
}

SoftInputPanel::SoftInputPanel() { Layout(); }

void SoftInputPanel::EnsureWindow()
{
    if (m_hWnd)
        return;
    // The static makes the class register once, however often the window is created.
    static const bool registered = [] {
        WindowClassRegistry::Register({kClassName, 0, GetSysColorBrush(COLOR_BTNFACE), nullptr});
        return true;
    }();
    (void)registered;
    CreateEx(WS_EX_TOPMOST | WS_EX_TVK_SHELL, kClassName, "Input Panel", WS_POPUP, shell::kSipArea, nullptr, 0);
}

void SoftInputPanel::Layout()
{
    // Four rows of 40 pixels; the widths add up to the screen's 480.
    const char* rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    int y = 0;
    const int h = shell::kSipHeight / 4;
    for (int r = 0; r < 3; ++r) {
        std::string keys = rows[r];
        int n = int(keys.size());
        // Ten keys of 48 fill the 480 pixels, so the first two rows start at 0. Nine keys of 44
        // take 396, which leaves 84 for Enter.
        int w = r == 2 ? 44 : 48;  // the third row leaves room for Enter
        int x = r == 2 ? 0 : (480 - n * w) / 2;
        for (char c : keys) {
            m_keys.push_back({std::string(1, c), {x, y, x + w, y + h}});
            x += w;
        }
        if (r == 2)
            m_keys.push_back({"Enter", {x, y, 480, y + h}});
        y += h;
    }
    // The bottom row: Shift to 72, seven letters of 36 to 324, Space to 408, and Del gets the last
    // 72.
    int x = 0;
    m_keys.push_back({"Shift", {x, y, x + 72, y + h}});
    x += 72;
    for (char c : std::string(rows[3])) {
        m_keys.push_back({std::string(1, c), {x, y, x + 36, y + h}});
        x += 36;
    }
    m_keys.push_back({"Space", {x, y, x + 84, y + h}});
    x += 84;
    m_keys.push_back({"Del", {x, y, 480, y + h}});
}

void SoftInputPanel::Raise()
{
    // Returns early so that the backend hears only of real changes; Lower does the same.
    if (IsUp())
        return;
    // SW_SHOWNA shows the panel without activating it, so the focus stays with the window being
    // typed into.
    ShowWindow(SW_SHOWNA);
    if (DisplayBackend* b = WindowManager::Get().Backend())
        b->SipChanged(true, shell::kSipArea);
}

void SoftInputPanel::Lower()
{
    if (!IsUp())
        return;
    ShowWindow(SW_HIDE);
    if (DisplayBackend* b = WindowManager::Get().Backend())
        b->SipChanged(false, shell::kSipArea);
}

// Reads the window's own visible style, so there is no second flag to keep in step.
bool SoftInputPanel::IsUp() const { return m_hWnd && (GetStyle() & WS_VISIBLE); }

std::string SoftInputPanel::KeyAt(CPoint p) const
{
    for (const Key& k : m_keys) {
        if (k.rect.PtInRect(p))
            return k.label;
    }
    return {};
}

void SoftInputPanel::Press(const std::string& key)
{
    InputEvent e;
    e.kind = InputEvent::Kind::Char;
    if (key == "Enter") {
        // Enter is a key, so that dialogs see it.
        e.kind = InputEvent::Kind::KeyDown;
        e.code = VK_RETURN;
        WindowManager::Get().PostInput(e);
        e.kind = InputEvent::Kind::KeyUp;
        WindowManager::Get().PostInput(e);
        return;
    }
    // Shift posts nothing; it only flips the latch and repaints the labels.
    if (key == "Shift") {
        m_shift = !m_shift;
        Invalidate(FALSE);
        return;
    }
    // Del sends a backspace character. With Shift on, "q" gives 'Q', while digits come out
    // unchanged because toupper alters only letters.
    if (key == "Space")
        e.code = ' ';
    else if (key == "Del")
        e.code = VK_BACK;
    else
        e.code = UINT(static_cast<unsigned char>(m_shift ? char(std::toupper(key[0])) : key[0]));
    WindowManager::Get().PostInput(e);
    // Space and Del have longer labels, so they leave Shift latched.
    if (m_shift && key.size() == 1) {
        m_shift = false;
        Invalidate(FALSE);
    }
}

void SoftInputPanel::OnLButtonDown(UINT, CPoint p)
{
    // No focus change: the keys type into the window that has it.
    m_pressed = KeyAt(p);
    // With the capture, the release arrives here even if the stylus has left the panel, and
    // m_pressed gets cleared.
    SetCapture();
    Invalidate(FALSE);
}

void SoftInputPanel::OnLButtonUp(UINT, CPoint p)
{
    ::ReleaseCapture();
    std::string key = KeyAt(p);
    // Sliding to another key cancels the tap. The empty test keeps two misses from matching each
    // other.
    if (!key.empty() && key == m_pressed)
        Press(key);
    m_pressed.clear();
    Invalidate(FALSE);
}

void SoftInputPanel::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(r, GetSysColor(COLOR_BTNFACE));
    CFont* old = dc.SelectObject(UiFonts::Normal());
    dc.SetBkMode(TRANSPARENT);
    for (const Key& k : m_keys) {
        CRect key = k.rect;
        key.DeflateRect(2, 2);
        bool down = k.label == m_pressed || (k.label == "Shift" && m_shift);
        dc.FillSolidRect(key, down ? GetSysColor(COLOR_BTNSHADOW) : GetSysColor(COLOR_WINDOW));
        ctl::Frame(dc, key, GetSysColor(COLOR_BTNSHADOW));
        dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
        // Upper-cases a copy: Press and the highlight compare the stored labels, which must stay
        // as laid out.
        std::string label = k.label;
        if (m_shift && label.size() == 1)
            label[0] = char(std::toupper(label[0]));
        dc.DrawText(label, &key, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    ctl::Frame(dc, r, GetSysColor(COLOR_BTNSHADOW));
    dc.SelectObject(old);
}
