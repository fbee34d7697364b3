#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Rect.h"
#include "skin/CSkinWidget.h"

#include <memory>
#include <string_view>
#include <vector>

class CDC;
class CWnd;
class CSkinBarChart;
class CSkinButton;
class CSkinLabel;
class CSkinLevelBar;
class CSkinStripChart;

// A screen of windowless widgets over a skin picture. It owns both, paints
// itself double-buffered into whatever context it is given, and answers hit
// tests in creation order (while later widgets paint on top).
class CSkinPage {
public:
    // Loads the skin from the current resources at once.
    CSkinPage(int skinId, CWnd* parent);
    virtual ~CSkinPage();
    CSkinPage(const CSkinPage&) = delete;
    CSkinPage& operator=(const CSkinPage&) = delete;

    // Skin, then every widget in creation order, into a back buffer of the
    // parent's client size, copied to dc at once.
    virtual void Paint(CDC& dc);
    // Ticks every widget; the screens refresh their values here.
    virtual void Update();

    // Each returns null and creates nothing when the id is taken.
    CSkinButton* AddButton(void* owner, SkinCallback callback, int id, const CRect& rect, int pictureId);
    CSkinLevelBar* AddLevelBar(void* owner, SkinCallback callback, int id, const CRect& rect);
    CSkinLabel* AddLabel(void* owner, SkinCallback callback, int id, const CRect& rect, std::string_view text);
    CSkinStripChart* AddStripChart(void* owner, SkinCallback callback, int id, const CRect& rect, CWnd* parent);
    CSkinBarChart* AddBarChart(void* owner, SkinCallback callback, int id, const CRect& rect, CWnd* parent);

    // The first widget in creation order whose rectangle holds the point.
    CSkinWidget* HitTest(int x, int y) const;
    CSkinWidget* HitTest(CPoint p) const { return HitTest(p.x, p.y); }
    void ShowWindows(bool visible);

    CSkinWidget* Find(int id) const;
    const std::vector<std::unique_ptr<CSkinWidget>>& Widgets() const { return m_widgets; }
    const CBitmap& Skin() const { return m_skin; }
    CWnd* ParentWindow() const { return m_parent; }

private:
    template <typename Widget, typename... Args> Widget* Add(int id, Args&&... args);

    std::vector<std::unique_ptr<CSkinWidget>> m_widgets;
    CBitmap m_skin;
    CWnd* m_parent;
};
