#pragma once

#include "platform/gdi/Rect.h"
#include "platform/ui/CWnd.h"

#include <memory>

class CSkinPage;
class CSkinWidget;

// A small modal child window that hosts one skin page: the base of the
// pop-up panels. The caller constructs a panel, sets its inputs, runs it,
// reads its results and destroys it, which deletes the page and the window.
class CSkinPopup : public CWnd {
public:
    static constexpr UINT kControlId = 7777;

    CSkinPopup();
    ~CSkinPopup() override;

    // What RunModal returns when a tap outside the panel closed it.
    static constexpr int kCancelled = 2;

    // Creates the window over parent at rect (parent's client coordinates),
    // builds the page and runs until a widget ends the loop; then applies
    // the choice. While it runs, a tap outside the panel reaches nothing
    // else and closes it as a cancel, without Apply: its caller takes
    // nothing from it. Returns the loop's result (0 for OK, kCancelled),
    // or -1 when the window cannot be made (nothing is built or applied
    // then).
    int RunModal(CWnd* parent, const CRect& rect);

    // Creates the page and its widgets; the base makes none.
    virtual void Build();
    // Copies the choice made into the panel's result fields.
    virtual void Apply();

    CSkinPage* GetPage() const { return m_page.get(); }
    CSkinWidget* Captured() const { return m_captured; }
    CWnd* ParentWindow() const { return m_parentWindow; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT cs);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);

protected:
    // Makes page the panel's page; returns it.
    CSkinPage* SetPage(std::unique_ptr<CSkinPage> page);

    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<CSkinPage> m_page;
    // The point is off the panel (client coordinates).
    bool IsOutside(CPoint point) const;

    CSkinWidget* m_captured = nullptr;  // not owned
    bool m_cancelOnUp = false;          // the stylus went down outside
    CWnd* m_parentWindow = nullptr;
};
