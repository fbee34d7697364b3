#pragma once

#include "platform/ui/CWnd.h"

#include <string>

struct AcceleratorTable;
struct CCreateContext;
class CDocument;
class CView;

constexpr DWORD FWS_ADDTOTITLE = 0x00008000;

// The application's top-level window: carries the view in its client area,
// routes commands view first, then itself, then the application, and turns
// accelerator keys into commands.
class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the window over the shell's client area, with the accelerators
    // and title of resource id, and the view the context names.
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                           CCreateContext* context = nullptr);
    virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
    CWnd* CreateView(CCreateContext* context, UINT id = 0xE900);
    virtual void RecalcLayout();
    virtual void ActivateFrame(int cmdShow = -1);
    void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);

    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* view);
    CDocument* GetActiveDocument() const;

    BOOL OnCmdMsg(UINT nID, int nCode, void* extra, AFX_CMDHANDLERINFO* info) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PostNcDestroy() override;

    int OnCreate(LPCREATESTRUCT cs);
    void OnClose();
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    void OnSetFocus(CWnd* old);
    LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
    void OnAppExit();

    UINT m_nIDHelp = 0;

    DECLARE_DYNAMIC(CFrameWnd)

protected:
    DECLARE_MESSAGE_MAP()

private:
    CView* m_pViewActive = nullptr;
    const AcceleratorTable* m_accelerators = nullptr;
    CCreateContext* m_pendingContext = nullptr;
};
