#include "platform/ui/EditControl.h"

#include "platform/files/TextCodec.h"
#include "platform/gdi/DC.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowManager.h"

namespace {

// UTF-8 continuation bytes have the bit pattern 10xxxxxx. The two helpers below skip them, so a
// three-byte character at offset 0 is stepped over from 0 to 3 and back from 3 to 0.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t NextChar(const std::string& s, std::size_t i)
{
    if (i >= s.size())
        return s.size();
    ++i;
    while (i < s.size() && IsContinuation(s[i]))
        ++i;
    return i;
}

std::size_t PrevChar(const std::string& s, std::size_t i)
{
    if (i == 0)
        return 0;
    --i;
    while (i > 0 && IsContinuation(s[i]))
        --i;
    return i;
}

}  // namespace

int EditControl::TextWidth(HWND hwnd, const std::string& s) const
{
    if (s.empty())
        return 0;
    // Measures in a memory context of its own, so widths are available outside painting too, with
    // the same font Paint selects.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(ctl::FontOf(WindowManager::Get().Find(hwnd)));
    return dc.GetTextExtent(s).cx;
}

std::size_t EditControl::OffsetAt(HWND hwnd, int x) const
{
    const std::string& text = WindowManager::Get().Find(hwnd)->text;
    // Turns a client x into a distance from the start of the text, the inverse of the offset Paint
    // draws at.
    int target = x - kEditMargin + m_scroll;
    std::size_t best = 0;
    for (std::size_t i = 0; i <= text.size(); i = NextChar(text, i)) {
        int w = TextWidth(hwnd, text.substr(0, i));
        int wNext = i < text.size() ? TextWidth(hwnd, text.substr(0, NextChar(text, i))) : w;
        best = i;
        // A click goes to the nearer side of a character. With two characters 10 pixels wide and
        // target 12, offset 0 fails (12 is not below 5) and offset 1 is taken (12 is below 15).
        // NextChar stays at the end once there, so the size test is what ends the loop.
        if (target < (w + wNext) / 2 || i >= text.size())
            break;
    }
    return best;
}

void EditControl::Notify(HWND hwnd, unsigned short code)
{
    WindowRecord* w = WindowManager::Get().Find(hwnd);
    if (!w)
        return;
    // SendMessage runs the parent's handler before it returns, so callers finish their own state
    // changes first.
    if (HWND parent = ::GetParent(hwnd)) {
        ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(WORD(w->id), code), reinterpret_cast<LPARAM>(hwnd));
    }
}

void EditControl::KeepCaretVisible(HWND hwnd)
{
    WindowRecord* w = WindowManager::Get().Find(hwnd);
    int visible = w->rect.Width() - 2 * kEditMargin;
    int caretX = TextWidth(hwnd, w->text.substr(0, m_caret));
    // Scrolls only as far as needed. With 100 visible pixels and the caret at 130, m_scroll
    // becomes 30; if the caret then goes to 10, it becomes 10.
    if (caretX - m_scroll > visible)
        m_scroll = caretX - visible;
    if (caretX - m_scroll < 0)
        m_scroll = caretX;
    if (m_scroll < 0)
        m_scroll = 0;
}

bool EditControl::ReplaceSelection(HWND hwnd, const std::string& with)
{
    WindowManager& wm = WindowManager::Get();
    WindowRecord* w = wm.Find(hwnd);
    if (w->style & ES_READONLY)
        return false;
    // The edit is tried on a copy, so a refusal leaves the text, caret and anchor as they were on
    // entry.
    std::string next = w->text;
    std::size_t a = SelStart(), b = SelEnd();
    next.replace(a, b - a, with);
    // The limit counts bytes, not characters.
    if (next.size() > m_limit)
        return false;
    if (!(w->style & ES_AUTOHSCROLL) && TextWidth(hwnd, next) > w->rect.Width() - 2 * kEditMargin) {
        return false;  // without scrolling the text has to fit
    }
    // An edit without effect, such as backspace at offset 0, sends no notifications.
    if (next == w->text)
        return false;
    w->text = std::move(next);
    // The caret ends up behind the inserted text with nothing selected.
    m_caret = m_anchor = a + with.size();
    KeepCaretVisible(hwnd);
    wm.Invalidate(w, nullptr, false);
    Notify(hwnd, EN_UPDATE);
    Notify(hwnd, EN_CHANGE);
    return true;
}

void EditControl::SelectWordAt(HWND hwnd, std::size_t at)
{
    const std::string& text = WindowManager::Get().Find(hwnd)->text;
    auto space = [&](std::size_t i) { return text[i] == ' '; };
    std::size_t a = std::min(at, text.size());
    std::size_t b = a;
    if (a < text.size() && space(a)) {
        // A tap between words selects the whole text.
        a = 0;
        b = text.size();
    } else {
        while (a > 0 && !space(a - 1))
            --a;
        while (b < text.size() && !space(b))
            ++b;
    }
    m_anchor = a;
    MoveCaret(hwnd, b, true);
}

void EditControl::MoveCaret(HWND hwnd, std::size_t to, bool keepSelection)
{
    WindowRecord* w = WindowManager::Get().Find(hwnd);
    m_caret = std::min(to, w->text.size());
    // Moving the anchor along with the caret is what drops the selection.
    if (!keepSelection)
        m_anchor = m_caret;
    KeepCaretVisible(hwnd);
    WindowManager::Get().Invalidate(w, nullptr, false);
}

LRESULT EditControl::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowManager& wm = WindowManager::Get();
    WindowRecord* w = wm.Find(hwnd);
    if (!w)
        return 0;
    switch (message) {
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETTEXT: {
        std::string text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        bool changed = text != w->text;
        w->text = std::move(text);
        m_caret = m_anchor = 0;
        m_scroll = 0;
        wm.Invalidate(w, nullptr, false);
        // Only a real change is announced, so a handler that rewrites the
        // text into its own form does not call itself without end.
        if (changed)
            Notify(hwnd, EN_CHANGE);
        return TRUE;
    }
    case WM_LBUTTONDOWN:
        ::SetFocus(hwnd);
        if (!wm.Find(hwnd))
            return 0;
        // A drag from here selects; Shift extends what is selected.
        MoveCaret(hwnd, OffsetAt(hwnd, LParamToPoint(lParam).x), ::GetKeyState(VK_SHIFT) < 0);
        m_dragging = true;
        ::SetCapture(hwnd);
        return 0;
    case WM_LBUTTONDBLCLK:
        ::SetFocus(hwnd);
        if (wm.Find(hwnd))
            SelectWordAt(hwnd, OffsetAt(hwnd, LParamToPoint(lParam).x));
        return 0;
    case WM_MOUSEMOVE:
        if (m_dragging)
            MoveCaret(hwnd, OffsetAt(hwnd, LParamToPoint(lParam).x), true);
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (m_dragging) {
            m_dragging = false;
            if (message == WM_LBUTTONUP && ::GetCapture() == hwnd)
                ::ReleaseCapture();
        }
        return 0;
    case WM_CHAR: {
        UINT ch = UINT(wParam);
        if (ch == VK_BACK) {
            if (SelStart() == SelEnd())
                m_anchor = PrevChar(w->text, m_caret);
            ReplaceSelection(hwnd, "");
        } else if (ch >= 32 && ch != 127) {
            ReplaceSelection(hwnd, textcodec::CodePointsToUtf8(std::u32string(1, char32_t(ch))));
        }
        return 0;
    }
    case WM_KEYDOWN: {
        // Shift with a move key extends the selection from its anchor.
        const bool shift = ::GetKeyState(VK_SHIFT) < 0;
        const bool selected = SelStart() != SelEnd();
        if (::GetKeyState(VK_CONTROL) < 0) {
            if (wParam == 'A') {
                m_anchor = 0;
                MoveCaret(hwnd, w->text.size(), true);
            }
            return 0;
        }
        switch (wParam) {
        case VK_LEFT:
            MoveCaret(hwnd, selected && !shift ? SelStart() : PrevChar(w->text, m_caret), shift);
            break;
        case VK_RIGHT:
            MoveCaret(hwnd, selected && !shift ? SelEnd() : NextChar(w->text, m_caret), shift);
            break;
        case VK_HOME:
            MoveCaret(hwnd, 0, shift);
            break;
        case VK_END:
            MoveCaret(hwnd, w->text.size(), shift);
            break;
        case VK_DELETE:
            if (SelStart() == SelEnd())
                m_anchor = NextChar(w->text, m_caret);
            ReplaceSelection(hwnd, "");
            break;
        default:
            break;
        }
        return 0;
    }
    case WM_SETFOCUS:
        wm.Invalidate(w, nullptr, false);
        Notify(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        m_anchor = m_caret;
        wm.Invalidate(w, nullptr, false);
        Notify(hwnd, EN_KILLFOCUS);
        return 0;
    case EM_SETSEL: {
        auto clamp = [&](LPARAM v) {
            std::size_t n = w->text.size();
            return v < 0 ? n : std::min<std::size_t>(std::size_t(v), n);
        };
        std::size_t a = clamp(LPARAM(std::intptr_t(wParam)));
        std::size_t b = clamp(lParam);
        m_anchor = a;
        m_caret = b;
        KeepCaretVisible(hwnd);
        wm.Invalidate(w, nullptr, false);
        return 0;
    }
    case EM_GETSEL:
        return LRESULT(MAKELONG(WORD(SelStart()), WORD(SelEnd())));
    case EM_SETREADONLY:
        if (wParam)
            w->style |= ES_READONLY;
        else
            w->style &= ~ES_READONLY;
        wm.Invalidate(w, nullptr, false);
        return TRUE;
    case EM_LIMITTEXT:
        m_limit = wParam ? std::size_t(wParam) : 30000;
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    case WM_ENABLE:
        wm.Invalidate(w, nullptr, false);
        return 0;
    default:
        return DefaultWindowProc(hwnd, message, wParam, lParam);
    }
}

void EditControl::Paint(HWND hwnd)
{
    WindowManager& wm = WindowManager::Get();
    WindowRecord* w = wm.Find(hwnd);
    CPaintDC dc(hwnd);
    CRect r = w->ClientRect();
    bool readOnly = (w->style & ES_READONLY) != 0;
    bool enabled = w->Enabled();  // a disabled owner does not grey its controls
    ctl::PrepareColors(hwnd, dc, r);
    // This fill replaces the parent's background but keeps the text colour it chose; only a
    // disabled control changes that, further down.
    if (readOnly || !enabled)
        dc.FillSolidRect(r, GetSysColor(COLOR_BTNFACE));
    if (w->style & WS_BORDER)
        ctl::Frame(dc, r, GetSysColor(COLOR_WINDOWFRAME));
    CFont* old = dc.SelectObject(ctl::FontOf(w));
    dc.SetBkMode(TRANSPARENT);
    if (!enabled)
        dc.SetTextColor(GetSysColor(COLOR_GRAYTEXT));
    // Clipping two pixels inside the edge keeps scrolled text from drawing over the border.
    CRect inner = r;
    inner.DeflateRect(kEditMargin / 2, kEditMargin / 2);
    dc.IntersectClipRect(inner);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    int y = (r.Height() - tm.tmHeight) / 2;
    int x = kEditMargin - m_scroll;
    bool focused = ::GetFocus() == hwnd;
    // The selection is drawn as a bar with the text over it in three pieces. The ink colour is
    // saved so that the tail matches the head.
    if (focused && SelStart() != SelEnd()) {
        int a = TextWidth(hwnd, w->text.substr(0, SelStart()));
        int b = TextWidth(hwnd, w->text.substr(0, SelEnd()));
        dc.FillSolidRect(x + a, y, b - a, tm.tmHeight, GetSysColor(COLOR_HIGHLIGHT));
        COLORREF ink = dc.GetTextColor();
        dc.TextOut(x, y, w->text.substr(0, SelStart()));
        dc.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
        dc.TextOut(x + a, y, w->text.substr(SelStart(), SelEnd() - SelStart()));
        dc.SetTextColor(ink);
        dc.TextOut(x + b, y, w->text.substr(SelEnd()));
    } else {
        dc.TextOut(x, y, w->text);
    }
    // The caret shows only with focus and no selection, as a bar two pixels wide.
    if (focused && SelStart() == SelEnd()) {
        int cx = x + TextWidth(hwnd, w->text.substr(0, m_caret));
        dc.FillSolidRect(cx, y, 2, tm.tmHeight, GetSysColor(COLOR_WINDOWTEXT));
    }
    dc.SelectObject(old);
}
