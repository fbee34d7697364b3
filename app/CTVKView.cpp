#include "app/CTVKView.h"

#include "app/CTVKApp.h"
#include "platform/gdi/DC.h"
#include "platform/ui/ShellApi.h"

#include <vector>

IMPLEMENT_DYNCREATE(CTVKView, CView)

BEGIN_MESSAGE_MAP(CTVKView, CView)
    ON_WM_TIMER()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(kShowProblem, &CTVKView::OnShowProblem)
END_MESSAGE_MAP()

CTVKView::~CTVKView()
{
    std::string error;
    m_dataFile.Close(&error);
}

void CTVKView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    CTVKApp& app = TheApp();
    for (const auto& [caption, text] : app.m_startNotices)
        Tell(caption, text);
    app.m_startNotices.clear();
    std::string error;
    if (!m_dataFile.Open(app.m_dataPath, &error, app.m_dataFileStart))
        Tell("Data File", error);
    for (BYTE key = 0xC1; key <= 0xC6; ++key)
        SHSetAppKeyWndAssoc(key, m_hWnd);
    SetTimer(kTimerId, kTimerMs);
}

void CTVKView::OnDraw(CDC* dc)
{
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(r, RGB(0, 0, 0));
}

void CTVKView::OnTimer(UINT_PTR id)
{
    if (id == kTimerId)
        TakeIntervals();
}

void CTVKView::TakeIntervals()
{
    CTVKApp& app = TheApp();
    IntervalRecord* newest = app.TakeIntervals();
    if (!newest)
        return;
    std::vector<IntervalRecord*> newestFirst;
    for (IntervalRecord* r = newest; r; r = r->next)
        newestFirst.push_back(r);
    // The data file tells each failure once, however many records it fails.
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it)
        if (!m_dataFile.WriteInterval(**it))
            Tell("Data File", m_dataFile.Problem());
    // The newest record stays for the pages; the older ones are done.
    IntervalRecord* older = newest->next;
    newest->next = nullptr;
    CMeterCore::FreeIntervals(older);
    delete app.m_newestRecord;
    app.m_newestRecord = newest;
}

void CTVKView::Tell(const std::string& caption, const std::string& text)
{
    m_problems.emplace_back(caption, text);
    PostMessage(kShowProblem);
}

LRESULT CTVKView::OnShowProblem(WPARAM, LPARAM)
{
    if (m_problems.empty())
        return 0;
    auto [caption, text] = m_problems.front();
    m_problems.erase(m_problems.begin());
    MessageBox(text, caption, MB_OK | MB_ICONWARNING);
    return 0;
}
