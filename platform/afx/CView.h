#pragma once

#include "platform/ui/CWnd.h"

class CDC;
class CDocument;
class CFrameWnd;

// The window side of document and view: fills its frame's client area,
// draws with OnDraw and takes commands before its document.
class CView : public CWnd {
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const;

    virtual void OnDraw(CDC* dc) = 0;
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, CCmdTarget* hintObject);
    virtual void OnPrepareDC(CDC* dc);
    BOOL OnCmdMsg(UINT nID, int nCode, void* extra, AFX_CMDHANDLERINFO* info) override;
    void PostNcDestroy() override;

    int OnCreate(LPCREATESTRUCT cs);
    void OnPaint();
    void OnDestroy();
    LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);

    CDocument* m_pDocument = nullptr;

    DECLARE_DYNAMIC(CView)

protected:
    DECLARE_MESSAGE_MAP()
};

// The id of the view in its frame.
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
