/*
 * Shows a folder's entries a page at a time and reports taps through onTap. SetEntries replaces
 * the list and returns to the top; OnPaint draws rows from m_first on. A press stores its row and
 * captures the mouse, and the release acts only if it lands on the same row. Painting and hit
 * testing share VisibleRows, HasMore and the two-pixel top margin, so a layout change must reach
 * both.
 */
#include "platform/ui/FileListBox.h"

#include "platform/gdi/DC.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/UiFonts.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowClass.h"

BEGIN_MESSAGE_MAP(FileListBox, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

BOOL FileListBox::Create(const CRect& rect, CWnd* parent, UINT id)
{
    // The static initialiser registers the window class once, however many lists are created.
    static const bool registered = [] {
        WindowClassRegistry::Register({kClassName, 0, GetSysColorBrush(COLOR_WINDOW), nullptr});
        return true;
    }();
    (void)registered;
    return CWnd::Create(kClassName, "", WS_CHILD | WS_VISIBLE | WS_BORDER, rect, parent, id);
}

void FileListBox::SetEntries(std::vector<Entry> entries)
{
    m_entries = std::move(entries);
    m_first = 0;
    m_pressed = -1;
    Invalidate(TRUE);
}

int FileListBox::VisibleRows() const
{
    CRect r;
    GetClientRect(&r);
    // Two pixels at the top and bottom are left for the frame: a height of 204 gives 5 rows. The
    // minimum of one keeps later row arithmetic above zero.
    return std::max(1, (r.Height() - 4) / kRowHeight);
}

bool FileListBox::HasMore() const { return int(m_entries.size()) - m_first > VisibleRows(); }

void FileListBox::ScrollTo(int first)
{
    m_first = std::clamp(first, 0, std::max(0, int(m_entries.size()) - 1));
    Invalidate(TRUE);
}

int FileListBox::RowAt(CPoint p) const
{
    int row = (p.y - 2) / kRowHeight;
    // The test for p.y below 2 is needed because division rounds towards zero and would put the
    // margin in row 0.
    if (p.y < 2 || row >= VisibleRows())
        return -1;
    return row;
}

void FileListBox::OnLButtonDown(UINT, CPoint p)
{
    m_pressed = RowAt(p);
    // With the capture, a release outside the list still arrives here and clears the highlight.
    SetCapture();
    Invalidate(FALSE);
}

void FileListBox::OnLButtonUp(UINT, CPoint p)
{
    ::ReleaseCapture();
    int row = RowAt(p);
    int pressed = m_pressed;
    m_pressed = -1;
    Invalidate(FALSE);
    if (row < 0 || row != pressed)
        return;
    // "More" covers the last row, so a page advances by one row less. With 12 entries and 5 rows
    // the first row goes 0, 4, 8; the last four then fit and "More" disappears.
    if (HasMore() && row == VisibleRows() - 1) {
        // "More" pages on; at the end it starts again from the top.
        int next = m_first + VisibleRows() - 1;
        ScrollTo(next >= int(m_entries.size()) ? 0 : next);
        return;
    }
    std::size_t index = std::size_t(m_first + row);
    if (index < m_entries.size() && onTap) {
        // The handler gets a copy, since it may call SetEntries and replace the vector.
        Entry e = m_entries[index];
        onTap(e);
    }
}

void FileListBox::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(r, GetSysColor(COLOR_WINDOW));
    ctl::Frame(dc, r, GetSysColor(COLOR_WINDOWFRAME));
    CFont* old = dc.SelectObject(UiFonts::Normal());
    dc.SetBkMode(TRANSPARENT);
    int rows = VisibleRows();
    bool more = HasMore();
    for (int i = 0; i < rows; ++i) {
        std::size_t index = std::size_t(m_first + i);
        CRect row(2, 2 + i * kRowHeight, r.right - 2, 2 + (i + 1) * kRowHeight);
        bool pressed = i == m_pressed;
        if (pressed)
            dc.FillSolidRect(row, GetSysColor(COLOR_HIGHLIGHT));
        dc.SetTextColor(pressed ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
        if (more && i == rows - 1) {
            dc.DrawText("More...", &row, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            break;
        }
        if (index >= m_entries.size())
            break;
        const Entry& e = m_entries[index];
        CRect icon(row.left + 8, row.top + 10, row.left + 32, row.bottom - 10);
        if (e.folder) {
            dc.FillSolidRect(icon, RGB(240, 200, 60));
            ctl::Frame(dc, icon, RGB(160, 120, 0));
        } else {
            dc.FillSolidRect(icon, RGB(255, 255, 255));
            ctl::Frame(dc, icon, GetSysColor(COLOR_BTNSHADOW));
        }
        CRect text(row.left + 44, row.top, row.right - 4, row.bottom);
        // DT_NOPREFIX keeps an ampersand in a name as an ordinary character.
        dc.DrawText(e.name, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    dc.SelectObject(old);
}
