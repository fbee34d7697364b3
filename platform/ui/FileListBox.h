#pragma once

#include "platform/ui/CWnd.h"

#include <functional>
#include <string>
#include <vector>

// The list of a folder in the save-file dialog: folders first, then the
// files the current filter lets through. A tap on a row reports it.
class FileListBox : public CWnd {
public:
    struct Entry {
        std::string name;
        bool folder = false;
    };

    // The window-class form of CWnd stays callable beside this one.
    using CWnd::Create;
    BOOL Create(const CRect& rect, CWnd* parent, UINT id);
    void SetEntries(std::vector<Entry> entries);
    const std::vector<Entry>& Entries() const { return m_entries; }
    // Rows shown at once, and the first one shown.
    int VisibleRows() const;
    void ScrollTo(int first);
    int FirstRow() const { return m_first; }

    std::function<void(const Entry&)> onTap;

    static constexpr int kRowHeight = 40;
    static constexpr const char* kClassName = "TvkFileList";

    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint p);
    void OnLButtonUp(UINT flags, CPoint p);

protected:
    DECLARE_MESSAGE_MAP()

private:
    int RowAt(CPoint p) const;
    // The last row scrolls on when there are more entries than rows.
    bool HasMore() const;

    std::vector<Entry> m_entries;
    int m_first = 0;
    int m_pressed = -1;
};
