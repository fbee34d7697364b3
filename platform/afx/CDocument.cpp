/*
 * Keeps a document's list of views and ends its life by one of two ways. Either RemoveView takes
 * away the last view, or OnCloseDocument destroys the frames and deletes the document itself. The
 * flags m_bAutoDelete and m_closing keep the two from both deleting it.
 */
#include "platform/afx/CDocument.h"

#include "platform/afx/CDocTemplate.h"
#include "platform/afx/CView.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // Views that outlive the document must not keep pointing to it.
    for (CView* v : m_views)
        v->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    return TRUE;
}

void CDocument::Serialize(CArchive&) {}

void CDocument::DeleteContents() {}

void CDocument::OnCloseDocument()
{
    if (m_closing)
        return;
    m_closing = true;
    // Closing the frames destroys the views; the last one deletes us.
    std::vector<CView*> views = m_views;
    bool autoDelete = m_bAutoDelete;
    // Switched off so that losing the last view cannot delete this object while the loop still
    // runs.
    m_bAutoDelete = false;
    // Walks a copy, since RemoveView changes m_views.
    for (CView* v : views) {
        if (CWnd* frame = v->GetTopLevelParent())
            frame->DestroyWindow();
    }
    DeleteContents();
    if (autoDelete)
        delete this;
    else
        m_closing = false;
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* extra, AFX_CMDHANDLERINFO* info)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, extra, info))
        return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, extra, info);
}

void CDocument::AddView(CView* view)
{
    if (std::find(m_views.begin(), m_views.end(), view) != m_views.end())
        return;
    m_views.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view)
{
    std::erase(m_views, view);
    view->m_pDocument = nullptr;
    // After this branch the object is gone, so callers must not touch the document again.
    if (m_views.empty() && m_bAutoDelete && !m_closing) {
        DeleteContents();
        delete this;
    }
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CCmdTarget* hintObject)
{
    for (CView* v : m_views) {
        if (v != sender)
            v->OnUpdate(sender, hint, hintObject);
    }
}
