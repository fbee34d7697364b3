/*
 * Every Add method goes through one template, which refuses a taken id, builds the widget, links
 * it back to the page and appends it to m_widgets. The order of that vector then governs ticking,
 * painting and searching. Painting composes the skin and the widgets off screen and copies the
 * result out in one step.
 */
#include "skin/CSkinPage.h"

#include "platform/gdi/DC.h"
#include "platform/ui/CWnd.h"
#include "skin/CSkinBarChart.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinLabel.h"
#include "skin/CSkinLevelBar.h"
#include "skin/CSkinStripChart.h"

CSkinPage::CSkinPage(int skinId, CWnd* parent) : m_parent(parent) { m_skin.LoadBitmap(unsigned(skinId)); }

CSkinPage::~CSkinPage()
{
    // The loop fixes the order: widgets go first to last, and the skin after them. Entries already
    // reset are null until clear, so a widget's destructor must not search the page.
    for (auto& widget : m_widgets)
        widget.reset();
    m_widgets.clear();
    m_skin.DeleteObject();
}

template <typename Widget, typename... Args> Widget* CSkinPage::Add(int id, Args&&... args)
{
    // Checked before construction, because building a strip chart already creates its child
    // window.
    if (Find(id))
        return nullptr;
    auto widget = std::make_unique<Widget>(std::forward<Args>(args)...);
    // Taken before the move below empties the unique_ptr. It stays valid while the vector grows,
    // since only the owning pointers are moved.
    Widget* added = widget.get();
    added->page = this;
    m_widgets.push_back(std::move(widget));
    return added;
}

CSkinButton* CSkinPage::AddButton(void* owner, SkinCallback callback, int id, const CRect& rect, int pictureId)
{
    // The id goes in twice: first for the duplicate check, then as the widget's own constructor
    // argument.
    return Add<CSkinButton>(id, owner, callback, id, rect, pictureId);
}

CSkinLevelBar* CSkinPage::AddLevelBar(void* owner, SkinCallback callback, int id, const CRect& rect)
{
    return Add<CSkinLevelBar>(id, owner, callback, id, rect);
}

CSkinLabel* CSkinPage::AddLabel(void* owner, SkinCallback callback, int id, const CRect& rect, std::string_view text)
{
    return Add<CSkinLabel>(id, owner, callback, id, rect, text);
}

CSkinStripChart* CSkinPage::AddStripChart(void* owner, SkinCallback callback, int id, const CRect& rect, CWnd* parent)
{
    return Add<CSkinStripChart>(id, owner, callback, id, rect, parent);
}

CSkinBarChart* CSkinPage::AddBarChart(void* owner, SkinCallback callback, int id, const CRect& rect, CWnd* parent)
{
    return Add<CSkinBarChart>(id, owner, callback, id, rect, parent);
}

CSkinWidget* CSkinPage::Find(int id) const
{
    for (const auto& widget : m_widgets) {
        if (widget->id == id)
            return widget.get();
    }
    return nullptr;
}

CSkinWidget* CSkinPage::HitTest(int x, int y) const
{
    for (const auto& widget : m_widgets) {
        if (widget->rect.PtInRect({x, y}))
            return widget.get();
    }
    return nullptr;
}

void CSkinPage::ShowWindows(bool visible)
{
    // This matters to widgets that override Show, such as the strip chart with its real window;
    // the base ignores it.
    for (const auto& widget : m_widgets)
        widget->Show(visible);
}

void CSkinPage::Update()
{
    for (const auto& widget : m_widgets)
        widget->Tick();
}

void CSkinPage::Paint(CDC& dc)
{
    const CSize skinSize = m_skin.GetSize();
    // Without a parent window the buffer takes the skin's own size.
    CRect client(0, 0, skinSize.cx, skinSize.cy);
    if (m_parent && m_parent->GetSafeHwnd())
        m_parent->GetClientRect(&client);

    CDC skin;
    skin.CreateCompatibleDC(&dc);
    CBitmap* oldSkin = skin.SelectObject(&m_skin);

    CDC back;
    back.CreateCompatibleDC(&dc);
    CBitmap buffer;
    // Made from dc, not from back: a fresh memory context holds a monochrome bitmap, and a buffer
    // matching that would lose the colours.
    buffer.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    CBitmap* oldBuffer = back.SelectObject(&buffer);

    // The skin at its own size: a larger client keeps whatever the fresh
    // buffer holds outside it.
    back.BitBlt(0, 0, skinSize.cx, skinSize.cy, &skin, 0, 0, SRCCOPY);
    for (const auto& widget : m_widgets)
        widget->Paint(back);
    dc.BitBlt(0, 0, client.Width(), client.Height(), &back, 0, 0, SRCCOPY);

    // The buffer is destroyed before back, and a bitmap must not be deleted while selected.
    back.SelectObject(oldBuffer);
    skin.SelectObject(oldSkin);
}
