/*
 * Builds a menu bar from a menu resource, keeps its items in step with their update handlers, and
 * turns taps or text paths into WM_COMMAND messages for the parent window. InsertMenuBar fills two
 * parallel vectors, the items and their pixel widths, and hit testing, painting and pop-up
 * placement all derive their geometry from the widths. A tap is a press that records the item and
 * captures the mouse, then a release over the same item. States are refreshed before a press, a
 * pop-up or Invoke acts on them, as well as on the idle message.
 */
#include "platform/ui/CCommandBar.h"

#include "platform/gdi/DC.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/ResourceTables.h"
#include "platform/ui/ShellApi.h"
#include "platform/ui/ShellMetrics.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/UiFonts.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowClass.h"

namespace {

// Records what an update handler says about one item.
class MenuCmdUI : public CCmdUI {
public:
    // The id goes into m_nID because DoUpdate routes by it; the item must outlive this object,
    // which keeps a reference and writes into it.
    explicit MenuCmdUI(MenuItem& item) : m_item(item) { m_nID = item.id; }
    void Enable(BOOL on) override
    {
        CCmdUI::Enable(on);
        m_item.enabled = on != FALSE;
    }
    void SetCheck(int check) override
    {
        CCmdUI::SetCheck(check);
        m_item.checked = check != 0;
    }
    void SetText(std::string_view text) override
    {
        CCmdUI::SetText(text);
        m_item.text = text;
    }

private:
    MenuItem& m_item;
};

// Copies a template entry and, by recursion, its whole pop-up tree. Either MF_GRAYED or
// MF_DISABLED is enough to make the item start disabled.
MenuItem FromTemplate(const MenuItemTemplate& t)
{
    MenuItem item;
    item.text = t.text ? t.text : "";
    item.id = t.id;
    item.popup = (t.flags & MF_POPUP) != 0;
    item.separator = (t.flags & MF_SEPARATOR) != 0;
    item.enabled = !(t.flags & (MF_GRAYED | MF_DISABLED));
    item.checked = (t.flags & MF_CHECKED) != 0;
    for (const MenuItemTemplate& c : t.popup)
        item.items.push_back(FromTemplate(c));
    return item;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Returns whether anything visible changed. A pop-up is not asked about itself, so it keeps the
// enabled state of its template and reports only changes among its children.
bool UpdateItem(MenuItem& item, CCmdTarget* target)
{
    bool changed = false;
    if (item.popup) {
        // The |= evaluates the call each time, so a change in one child does not keep the later
        // ones from being updated.
        for (MenuItem& c : item.items)
            changed |= UpdateItem(c, target);
        return changed;
    }
    if (item.separator || !item.id)
        return false;
    // MenuCmdUI writes straight into the item, so the comparison below needs a copy taken
    // beforehand.
    MenuItem before = item;
    MenuCmdUI ui(item);
    ui.DoUpdate(target, TRUE);
    return before.enabled != item.enabled || before.checked != item.checked || before.text != item.text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CCommandBar, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &CCommandBar::OnIdleUpdate)
END_MESSAGE_MAP()

CCommandBar::CCommandBar() = default;

BOOL CCommandBar::Create(CWnd* parent, DWORD style, UINT id)
{
    // The static initialiser runs once per process, so later bars reuse the window class.
    static const bool registered = [] {
        WindowClassRegistry::Register({kClassName, 0, GetSysColorBrush(COLOR_MENU), nullptr});
        return true;
    }();
    (void)registered;
    if (!parent || !parent->m_hWnd)
        return FALSE;
    SHInitExtraControls();
    CRect client;
    parent->GetClientRect(&client);
    CRect rect(0, client.bottom - shell::kMenuBarHeight, client.right, client.bottom);
    if (!CWnd::Create(kClassName, "", style | WS_CHILD, rect, parent, id))
        return FALSE;
    BringWindowToTop();  // over the view until the frame lays them out
    return TRUE;
}

BOOL CCommandBar::InsertMenuBar(UINT menuId, WORD)
{
    const MenuTemplate* menu = ResourceTables::Current().FindMenu(menuId);
    if (!menu || !m_hWnd)
        return FALSE;
    m_items.clear();
    for (const MenuItemTemplate& t : menu->items)
        m_items.push_back(FromTemplate(t));
    CDC measure;
    measure.CreateCompatibleDC(nullptr);
    measure.SelectObject(UiFonts::Normal());
    m_widths.clear();
    // The 24 extra pixels are shared by both sides of the centred text: a text 40 wide gets a slot
    // of 64, with 12 free on either side.
    for (const MenuItem& item : m_items)
        m_widths.push_back(measure.GetTextExtent(item.text).cx + 24);
    Invalidate(TRUE);
    return TRUE;
}

BOOL CCommandBar::AddAdornments(DWORD) { return m_hWnd ? TRUE : FALSE; }

CCommandBar* CCommandBar::FromFrame(CWnd* frame)
{
    if (!frame)
        return nullptr;
    return dynamic_cast<CCommandBar*>(frame->GetDlgItem(int(AFX_IDW_MENUBAR)));
}

// Sums the widths to the left of the item. With widths 50, 64 and 40, index 2 spans x from 114 to
// 154; an index past the end gives a rectangle of zero width.
CRect CCommandBar::ItemRect(std::size_t index) const
{
    int x = 0;
    for (std::size_t i = 0; i < index && i < m_widths.size(); ++i)
        x += m_widths[i];
    int w = index < m_widths.size() ? m_widths[index] : 0;
    CRect client;
    GetClientRect(&client);
    return {x, 0, x + w, client.bottom};
}

int CCommandBar::ItemAt(CPoint p) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (ItemRect(i).PtInRect(p))
            return int(i);
    }
    return -1;
}

void CCommandBar::UpdateCommandStates(CCmdTarget* target)
{
    if (!target)
        return;
    bool changed = false;
    for (MenuItem& item : m_items)
        changed |= UpdateItem(item, target);
    // Repainting only on a change keeps the idle refresh from redrawing the bar each time.
    if (changed)
        Invalidate(FALSE);
}

LRESULT CCommandBar::OnIdleUpdate(WPARAM wParam, LPARAM)
{
    UpdateCommandStates(reinterpret_cast<CCmdTarget*>(wParam));
    return 0;
}

void CCommandBar::SendCommand(UINT id)
{
    // Posted rather than sent, so the command runs from the message queue after the current mouse
    // handler or Invoke has returned. True from Invoke therefore means the command was queued, not
    // that it has finished.
    if (CWnd* frame = Frame())
        frame->PostMessage(WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0);
}

bool CCommandBar::Invoke(std::string_view path, std::string* error)
{
    auto fail = [&](std::string why) {
        if (error)
            *error = std::move(why);
        return false;
    };
    // The enabled tests below need current states, since the last idle refresh may be out of date.
    UpdateCommandStates(Frame());
    // Item texts may hold a slash themselves (" Job/Area "), so the path is
    // matched against each top-level text rather than split first.
    std::string_view whole = Trim(path);
    for (const MenuItem& top : m_items) {
        std::string_view name = Trim(top.text);
        if (whole == name) {
            if (top.popup)
                return fail("\"" + std::string(name) + "\" is a menu, name one of its items");
            if (!top.enabled)
                return fail("\"" + std::string(name) + "\" is disabled");
            SendCommand(top.id);
            return true;
        }
        // The slash must follow the name directly, so "Filer/Open" does not match a menu "File".
        // For "File/Save As" the name takes 4 characters, index 4 holds the slash, and "Save As"
        // is looked up among that menu's items.
        if (!top.popup || whole.size() <= name.size() || whole.substr(0, name.size()) != name ||
            whole[name.size()] != '/') {
            continue;
        }
        std::string_view rest = Trim(whole.substr(name.size() + 1));
        for (const MenuItem& item : top.items) {
            if (item.separator || Trim(item.text) != rest)
                continue;
            if (!item.enabled)
                return fail("\"" + std::string(whole) + "\" is disabled");
            SendCommand(item.id);
            return true;
        }
        // The first pop-up whose name matches decides the outcome; later top-level items are not
        // tried.
        return fail("no item \"" + std::string(rest) + "\" in \"" + std::string(name) + "\"");
    }
    return fail("no menu item \"" + std::string(whole) + "\"");
}

void CCommandBar::Open(std::size_t index)
{
    // Runs again at the release, as states may have changed since the press.
    UpdateCommandStates(Frame());
    CRect r = ItemRect(index);
    CPoint origin = r.TopLeft();
    ClientToScreen(&origin);
    PopupMenu menu(m_items[index].items);
    UINT id = menu.Track(origin.x, origin.y, GetTopLevelParent() ? GetTopLevelParent()->m_hWnd : nullptr);
    // Zero from Track means that there is no command to send.
    if (id)
        SendCommand(id);
}

void CCommandBar::OnLButtonDown(UINT, CPoint p)
{
    int i = ItemAt(p);
    if (i < 0)
        return;
    UpdateCommandStates(Frame());
    // Returning before the capture means that the release of a disabled item finds m_tracking
    // false and does nothing.
    if (!m_items[std::size_t(i)].enabled)
        return;
    // m_pressed drives both the highlight in OnPaint and the comparison at the release.
    m_pressed = i;
    m_tracking = true;
    SetCapture();
    Invalidate(FALSE);
}

void CCommandBar::OnLButtonUp(UINT, CPoint p)
{
    if (!m_tracking)
        return;
    m_tracking = false;
    ::ReleaseCapture();
    int i = ItemAt(p);
    int pressed = m_pressed;
    // Sliding off the pressed item before letting go cancels the tap, also when the pointer ends
    // on another item.
    if (i != pressed || i < 0) {
        m_pressed = -1;
        Invalidate(FALSE);
        return;
    }
    const MenuItem& item = m_items[std::size_t(i)];
    if (item.popup) {
        // Paints any pending highlight now, before Track takes over; the item stays highlighted
        // until m_pressed is reset after Open returns.
        UpdateWindow();
        Open(std::size_t(i));
    } else if (item.enabled) {
        SendCommand(item.id);
    }
    m_pressed = -1;
    Invalidate(FALSE);
}

void CCommandBar::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(r, GetSysColor(COLOR_MENU));
    dc.FillSolidRect(r.left, r.top, r.Width(), 1, GetSysColor(COLOR_BTNSHADOW));
    CFont* old = dc.SelectObject(UiFonts::Normal());
    dc.SetBkMode(TRANSPARENT);
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const MenuItem& item = m_items[i];
        CRect ir = ItemRect(i);
        bool pressed = int(i) == m_pressed;
        // The highlight begins one pixel lower to leave the shadow line along the top edge
        // visible.
        if (pressed)
            dc.FillSolidRect(ir.left, ir.top + 1, ir.Width(), ir.Height() - 1, GetSysColor(COLOR_HIGHLIGHT));
        // Disabled takes precedence over pressed, so a greyed item keeps its grey text in either
        // case.
        dc.SetTextColor(!item.enabled ? GetSysColor(COLOR_GRAYTEXT)
                            : pressed ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                      : GetSysColor(COLOR_MENUTEXT));
        dc.DrawText(item.text, &ir, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    dc.SelectObject(old);
}
