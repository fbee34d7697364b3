#pragma once

#include "platform/gdi/Rect.h"
#include "platform/ui/CCmdTarget.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Styles.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WindowManager.h"

#include <memory>
#include <string>
#include <string_view>

class CDC;
class CFont;
class CMenu;
class CScrollBar;

// Flags of RunModalLoop.
constexpr DWORD MLF_NOIDLEMSG = 0x0001;

// The control-colour kind of a control window, for WM_CTLCOLOR handlers.
UINT CtlColorKind(HWND control);

class CWnd;
// The scroll-bar argument of WM_VSCROLL handlers: the control that scrolled
// (an up-down control here), seen through the scroll-bar type.
class CScrollBar;
CScrollBar* ScrollBarFrom(CWnd* control);

// A window of the framework: a C++ object attached to a window of the
// window system. Messages reach WindowProc, which looks them up in the
// class's message table (and its bases') and otherwise lets the window
// class do its default.
class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;

    // Returns the attached framework object of a window; windows made by the
    // system (controls of a dialog) get a lasting object of their class.
    static CWnd* FromHandle(HWND hwnd);
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    virtual BOOL Create(const char* className, const char* windowName, DWORD style, const CRect& rect, CWnd* parent,
                        UINT id, void* createParams = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, const CRect& rect,
                          CWnd* parent, UINT id, void* createParams = nullptr);
    virtual BOOL DestroyWindow();
    // Lets a class change the style or class of its window before it is made.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Makes this object the framework object of an existing window.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND Detach();

    // Message handling.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual void PostNcDestroy();
    // The default handling of the message being handled now.
    LRESULT Default();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Modal loops: the caller's stack waits while every window's messages,
    // timers included, keep being dispatched.
    int RunModalLoop(DWORD flags = 0);
    virtual void EndModalLoop(int result);
    virtual BOOL ContinueModal();

    // Tree and identity.
    CWnd* GetParent() const;
    CWnd* GetOwner() const;
    CWnd* GetTopLevelParent() const;
    CWnd* GetWindow(UINT cmd) const;
    CWnd* GetNextWindow(UINT cmd = GW_HWNDNEXT) const { return GetWindow(cmd); }
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    BOOL IsChild(const CWnd* wnd) const;
    std::string GetClassName() const;

    // State.
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ShowWindow(int cmdShow);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;

    void SetWindowText(std::string_view text);
    int GetWindowText(std::string& text) const;
    std::string GetWindowText() const;
    int GetWindowTextLength() const;
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;

    // Geometry.
    void GetClientRect(CRect* rect) const;
    void GetWindowRect(CRect* rect) const;
    void ScreenToClient(CPoint* point) const;
    void ScreenToClient(CRect* rect) const;
    void ClientToScreen(CPoint* point) const;
    void ClientToScreen(CRect* rect) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const CRect& rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void BringWindowToTop();
    void CenterWindow(CWnd* alternateOwner = nullptr);

    // Painting.
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const CRect* rect, BOOL erase = TRUE);
    void ValidateRect(const CRect* rect);
    void UpdateWindow();
    BOOL GetUpdateRect(CRect* rect, BOOL erase = FALSE);
    CDC* GetDC();
    int ReleaseDC(CDC* dc);

    // Timers, capture, focus.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, void* timerProc = nullptr);
    BOOL KillTimer(UINT_PTR id);
    CWnd* SetCapture();
    static CWnd* GetCapture();
    CWnd* SetFocus();
    static CWnd* GetFocus();

    // Dialog-item helpers.
    void SetDlgItemText(int id, std::string_view text);
    int GetDlgItemText(int id, std::string& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);
    int GetCheckedRadioButton(int firstId, int lastId) const;
    CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;
    CWnd* GetNextDlgGroupItem(CWnd* control, BOOL previous = FALSE) const;

    int MessageBox(std::string_view text, std::string_view caption = {}, UINT type = 0);

    // The screen itself, for a context of the whole screen.
    static CWnd* GetDesktopWindow();
    // Insert-after values of SetWindowPos.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;

    // The application's main window, for the message pump and message boxes.
    static CWnd* GetMainWindow();
    static void SetMainWindow(CWnd* wnd);

    // Expires when the object is deleted (a frame or view deletes itself
    // when its window goes).
    std::weak_ptr<bool> AliveToken() const { return m_alive; }

    HWND m_hWnd = nullptr;

    // The framework's default handlers, called by derived handlers that let
    // the default processing run first.
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnClose();
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnTimer(UINT_PTR id);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    void OnKeyUp(UINT ch, UINT repeat, UINT flags);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnSize(UINT type, int cx, int cy);
    void OnShowWindow(BOOL show, UINT status);
    void OnSetFocus(CWnd* oldWnd);
    void OnKillFocus(CWnd* newWnd);
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    void OnVScroll(UINT code, UINT pos, CScrollBar* scrollBar);

    DECLARE_DYNAMIC(CWnd)

protected:
    DECLARE_MESSAGE_MAP()

    // Called by the window manager when the window is made for this object.
    friend class WindowManager;
    void AttachHandle(HWND hwnd) { m_hWnd = hwnd; }
    WindowRecord* Record() const;

    int m_nModalResult = -1;
    bool m_bContinueModal = false;

private:
    // The stand-ins wndTop, wndBottom and wndTopMost.
    explicit CWnd(HWND pseudo);

    MSG m_current{};
    // Cleared when the object dies, so a handler that ended its own object
    // (a frame deleting itself on destruction) is not touched afterwards.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
