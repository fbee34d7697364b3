#include "skin/CSkinPopup.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/ScreenMetrics.h"
#include "platform/ui/CPaintDC.h"
#include "platform/ui/WindowClass.h"
#include "skin/CSkinPage.h"
#include "skin/CSkinWidget.h"

BEGIN_MESSAGE_MAP(CSkinPopup, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CSkinPopup::CSkinPopup() = default;

CSkinPopup::~CSkinPopup()
{
    // The window goes first, so nothing paints a page that is half deleted.
    DestroyWindow();
    m_captured = nullptr;
    m_page.reset();
}

CSkinPage* CSkinPopup::SetPage(std::unique_ptr<CSkinPage> page)
{
    m_captured = nullptr;
    m_page = std::move(page);
    return m_page.get();
}

void CSkinPopup::Build() {}
void CSkinPopup::Apply() {}

BOOL CSkinPopup::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style &= ~WS_BORDER;
    return CWnd::PreCreateWindow(cs);
}

int CSkinPopup::RunModal(CWnd* parent, const CRect& rect)
{
    m_parentWindow = parent;
    // Double taps arrive as WM_LBUTTONDBLCLK; the page covers the background.
    const std::string cls = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, nullptr,
                                                reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_WINDOW + 1)));
    if (!Create(cls.c_str(), "SkinnedPopup", WS_CHILD | WS_VISIBLE, rect, parent, kControlId))
        return -1;
    MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
    BringWindowToTop();
    Build();
    UpdateWindow();
    // Modal: every stylus event comes here while the panel is up, so that
    // a tap outside closes it instead of reaching what lies beneath. A
    // panel opened from this one takes the stylus and gives it back.
    const HWND before = ::GetCapture();
    SetCapture();
    m_cancelOnUp = false;
    const int result = RunModalLoop(0);
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (before && ::IsWindow(before))
        ::SetCapture(before);
    if (result == kCancelled)
        return result;
    Apply();
    return result;
}

bool CSkinPopup::IsOutside(CPoint point) const
{
    CRect client;
    GetClientRect(&client);
    return !client.PtInRect(point);
}

int CSkinPopup::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    MoveWindow(0, 0, screen::kWidth, screen::kHeight, TRUE);
    return 0;
}

void CSkinPopup::OnPaint()
{
    CPaintDC dc(this);
    if (m_page)
        m_page->Paint(dc);
}

BOOL CSkinPopup::OnEraseBkgnd(CDC*) { return TRUE; }

// A widget does not follow the stylus between down and up.
void CSkinPopup::OnMouseMove(UINT, CPoint) {}

void CSkinPopup::OnLButtonDown(UINT, CPoint point)
{
    Default();
    if (IsOutside(point)) {
        // Closed when the stylus lifts, so the whole tap stays here.
        m_cancelOnUp = true;
        return;
    }
    if (!m_page)
        return;
    m_captured = m_page->HitTest(point);
    if (m_captured) {
        m_captured->Press();
        InvalidateRect(&m_captured->rect, TRUE);
        // The lit picture shows while the stylus is down.
        UpdateWindow();
    }
}

void CSkinPopup::OnLButtonUp(UINT, CPoint point)
{
    Default();
    if (m_cancelOnUp) {
        m_cancelOnUp = false;
        m_captured = nullptr;
        EndModalLoop(kCancelled);
        return;
    }
    if (m_captured) {
        m_captured->Release();
        InvalidateRect(&m_captured->rect, TRUE);
    }
    if (m_page && m_captured) {
        // Sliding off before lifting the stylus cancels the click.
        if (m_page->HitTest(point) == m_captured)
            m_captured->Click();
        else
            m_captured = nullptr;
    }
}

void CSkinPopup::OnLButtonDblClk(UINT, CPoint point)
{
    Default();
    if (IsOutside(point)) {
        m_cancelOnUp = true;
        return;
    }
    // The second tap of a double tap presses nothing; its release clicks the
    // widget of the first tap again.
    if (m_captured && m_captured->kind == CSkinWidget::kLabelKind)
        m_captured->Click();
}
