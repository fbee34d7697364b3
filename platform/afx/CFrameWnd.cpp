/*
 * Runs a top-level window from creation to deletion. LoadFrame creates the window, whose OnCreate
 * makes the view from the context passed along; InitialUpdateFrame later picks the active view,
 * lays out the client area and shows the frame. Commands, focus and closing then go by way of the
 * active view or its document. The object belongs to its window and is deleted in PostNcDestroy,
 * so no code may use it after the window is destroyed.
 */
#include "platform/afx/CFrameWnd.h"

#include "platform/afx/CCreateContext.h"
#include "platform/afx/CDocument.h"
#include "platform/afx/CView.h"
#include "platform/afx/CWinApp.h"
#include "platform/ui/ResourceTables.h"
#include "platform/ui/ShellMetrics.h"
#include "platform/ui/StandardClasses.h"
#include "platform/ui/WindowApi.h"

IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &CFrameWnd::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    m_nIDHelp = resourceId;
    m_accelerators = ResourceTables::Current().FindAccelerators(resourceId);
    // The shell shows the application's title, not the document's.
    std::string title = AfxGetAppName();
    if (title.empty()) {
        title = LoadResourceString(resourceId);
        // Keeps the first part of the string, or the whole when it has no line break.
        title = title.substr(0, title.find('\n'));
    }
    m_pendingContext = context;
    // WS_VISIBLE is masked out so that the frame stays hidden until ActivateFrame, after the view
    // is set up. WS_CHILD gives way to WS_POPUP.
    BOOL ok =
        CreateEx(0, kFrameOrViewClass, title.c_str(), (style & ~(FWS_ADDTOTITLE | WS_VISIBLE | WS_CHILD)) | WS_POPUP,
                 shell::kFrameArea, parent, 0, context);
    m_pendingContext = nullptr;
    return ok;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs)
{
    // Returning -1 makes the window's creation fail, and LoadFrame with it.
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    if (!OnCreateClient(cs, context))
        return -1;
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context)
{
    // Without a context or a view class this still succeeds, leaving a frame with no view.
    if (context && context->m_pNewViewClass) {
        if (!CreateView(context, AFX_IDW_PANE_FIRST))
            return FALSE;
    }
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    CCmdTarget* object = context->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(object);
    if (!view) {
        delete object;
        return nullptr;
    }
    CRect client;
    GetClientRect(&client);
    // Lets the failure path tell whether the view has already deleted itself, which would make a
    // second delete fatal.
    std::weak_ptr<bool> alive = view->AliveToken();
    if (!view->Create(kFrameOrViewClass, "", WS_CHILD | WS_VISIBLE, client, this, id, context)) {
        // A view whose window existed has deleted itself with it.
        if (!alive.expired())
            delete view;
        return nullptr;
    }
    return view;
}

void CFrameWnd::RecalcLayout()
{
    WindowRecord* self = Record();
    if (!self)
        return;
    CRect client = self->ClientRect();
    // Bars sit at the bottom of the frame; the view takes the rest.
    CWnd* view = nullptr;
    for (WindowRecord* c : self->children) {
        // Only remembered here: its place is known once all bars have taken their share.
        if (c->id == int(AFX_IDW_PANE_FIRST)) {
            view = CWnd::FromHandle(c->handle);
        } else if (c->Visible() && c->id >= 0xE800 && c->id < 0xE900) {
            // Each visible bar keeps its height and takes the full width, stacking upwards in
            // child order: with a client bottom of 480, bars 20 and 30 high land at 460 to 480 and
            // 430 to 460, and the view ends at 430.
            CRect bar = c->rect;
            int h = bar.Height();
            CRect place(0, client.bottom - h, client.Width(), client.bottom);
            if (place != c->rect)
                CWnd::FromHandle(c->handle)->MoveWindow(place);
            client.bottom -= h;
        }
    }
    if (view)
        view->MoveWindow(client);
}

void CFrameWnd::ActivateFrame(int cmdShow)
{
    ShowWindow(cmdShow == -1 ? SW_SHOW : cmdShow);
    BringWindowToTop();
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible)
{
    // An active view chosen earlier is kept; otherwise the first pane becomes active.
    if (!m_pViewActive) {
        if (CWnd* pane = GetDlgItem(int(AFX_IDW_PANE_FIRST)))
            SetActiveView(dynamic_cast<CView*>(pane));
    }
    // Comes before the views' initial update, so that they find their final size.
    RecalcLayout();
    if (doc) {
        // A copy, so that a handler may add or remove views; those in other frames are passed
        // over.
        for (CView* v : std::vector<CView*>(doc->Views())) {
            if (v->GetParentFrame() == this)
                v->SendMessage(WM_INITIALUPDATE);
        }
    }
    if (makeVisible)
        ActivateFrame();
}

void CFrameWnd::SetActiveView(CView* view)
{
    m_pViewActive = view;
    if (view)
        view->SetFocus();
}

CDocument* CFrameWnd::GetActiveDocument() const { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* extra, AFX_CMDHANDLERINFO* info)
{
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, extra, info))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, extra, info))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, extra, info);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg)
{
    if (msg->message != WM_KEYDOWN || !m_accelerators)
        return FALSE;
    // A negative state has its high bit set, which means that the key is down.
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    for (const AcceleratorEntry& a : m_accelerators->entries) {
        if (a.key != msg->wParam)
            continue;
        // Both modifiers must match exactly: Ctrl+Shift+N does not set off an entry for Ctrl+N.
        if (((a.flags & FCONTROL) != 0) != ctrl || ((a.flags & FSHIFT) != 0) != shift)
            continue;
        // The 1 in the high word marks the command as coming from an accelerator. TRUE then tells
        // the caller that the key has been used up.
        SendMessage(WM_COMMAND, MAKEWPARAM(a.command, 1), 0);
        return TRUE;
    }
    return FALSE;
}

// Frames must therefore be created with new.
void CFrameWnd::PostNcDestroy() { delete this; }

void CFrameWnd::OnClose()
{
    // With a document, closing goes through it, so that its contents are cleared as well; the
    // frame must not be touched after that call.
    CDocument* doc = GetActiveDocument();
    if (doc) {
        doc->OnCloseDocument();  // destroys this frame
        return;
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
    CWinApp* app = AfxGetApp();
    // Other frames can go without ending the program.
    if (app && app->m_pMainWnd == this) {
        // The main window going ends the program's message loop.
        app->m_pMainWnd = nullptr;
        CWnd::SetMainWindow(nullptr);
        ::PostQuitMessage(0);
    }
    CWnd::OnDestroy();
}

void CFrameWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // A minimized window has no useful client area to lay out.
    if (type != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd*)
{
    // The frame takes no keys itself, so focus moves on to the view.
    if (m_pViewActive)
        m_pViewActive->SetFocus();
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    // The bars of the frame bring their items up to date.
    WindowRecord* self = Record();
    if (!self)
        return 0;
    // Handles are gathered first, because a handler may change the list of children while messages
    // are sent.
    std::vector<HWND> kids;
    for (WindowRecord* c : self->children)
        kids.push_back(c->handle);
    for (HWND k : kids) {
        // The view's pane is left out; the others get this frame as the message's parameter.
        if (::GetDlgCtrlID(k) != int(AFX_IDW_PANE_FIRST))
            ::SendMessage(k, WM_IDLEUPDATECMDUI, reinterpret_cast<WPARAM>(this), 0);
    }
    return 0;
}
