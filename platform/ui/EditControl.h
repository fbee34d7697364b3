#pragma once

#include "platform/ui/WindowProcedure.h"

#include <cstddef>
#include <string>

class CFont;

// The "EDIT" class, single line: a caret that typing, backspace, delete,
// left, right, home and end work at; a selection made by Shift with those
// keys, ctrl+A, a drag or a double tap (a word; the dialog selects all
// when it tabs in); scrolling sideways to keep the caret in view with
// ES_AUTOHSCROLL, refusing text that would not fit without it; no changes
// at all with ES_READONLY. Offsets are bytes of the UTF-8 text, always at
// character boundaries.
class EditControl : public WindowProcedure {
public:
    LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    std::size_t Caret() const { return m_caret; }
    int Scroll() const { return m_scroll; }

private:
    void Paint(HWND hwnd);
    void Notify(HWND hwnd, unsigned short code);
    bool ReplaceSelection(HWND hwnd, const std::string& with);
    void MoveCaret(HWND hwnd, std::size_t to, bool keepSelection);
    // The word at an offset, or everything when the offset is a space.
    void SelectWordAt(HWND hwnd, std::size_t at);
    void KeepCaretVisible(HWND hwnd);
    int TextWidth(HWND hwnd, const std::string& s) const;
    std::size_t OffsetAt(HWND hwnd, int x) const;
    std::size_t SelStart() const { return m_caret < m_anchor ? m_caret : m_anchor; }
    std::size_t SelEnd() const { return m_caret < m_anchor ? m_anchor : m_caret; }

    std::size_t m_caret = 0;
    std::size_t m_anchor = 0;  // the other end of the selection
    int m_scroll = 0;          // pixels of text hidden at the left
    std::size_t m_limit = 30000;
    bool m_dragging = false;  // the stylus went down here and is not up
};

// The padding between an edit's border and its text.
constexpr int kEditMargin = 4;
