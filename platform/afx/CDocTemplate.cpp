/*
 * Creates documents and frames from run-time classes and ties them together. A derived class's
 * OpenDocumentFile is expected to call CreateNewDocument, CreateNewFrame and InitialUpdateFrame in
 * that order. The document keeps a pointer back to its template, and the frame learns of document
 * and view class through a creation context.
 */
#include "platform/afx/CDocTemplate.h"

#include "platform/afx/CCreateContext.h"
#include "platform/afx/CDocument.h"
#include "platform/afx/CFrameWnd.h"
#include "platform/ui/ResourceTables.h"

CDocTemplate::CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                           const CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass)
{
}

CDocTemplate::~CDocTemplate() = default;

// Only breaks the link back to this template; the document itself is not deleted.
void CDocTemplate::RemoveDocument(CDocument* doc)
{
    if (doc->m_pDocTemplate == this)
        doc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (!m_pDocClass)
        return nullptr;
    CCmdTarget* object = m_pDocClass->CreateObject();
    auto* doc = dynamic_cast<CDocument*>(object);
    // The cast gives null both for no object and for one of another type, and deleting null does
    // nothing.
    if (!doc) {
        delete object;
        return nullptr;
    }
    doc->m_pDocTemplate = this;
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd*)
{
    if (!m_pFrameClass)
        return nullptr;
    CCmdTarget* object = m_pFrameClass->CreateObject();
    auto* frame = dynamic_cast<CFrameWnd*>(object);
    if (!frame) {
        delete object;
        return nullptr;
    }
    // Lives on the stack, so it is valid only while LoadFrame runs.
    CCreateContext context;
    context.m_pCurrentDoc = doc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    context.m_pCurrentFrame = frame;
    // Taken before the call, because afterwards the frame may no longer exist to be asked.
    std::weak_ptr<bool> alive = frame->AliveToken();
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
        // A frame whose window existed for a while deleted itself with it.
        if (!alive.expired())
            delete frame;
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible)
{
    frame->InitialUpdateFrame(doc, makeVisible);
}

BOOL CDocTemplate::GetDocString(std::string& out, DocStringIndex index) const
{
    // Skips index line breaks, then takes the text up to the next: in "Title\nDoc\nNew", index 1
    // starts at 6 and yields "Doc". A missing part returns FALSE, an empty one TRUE.
    std::string all = LoadResourceString(m_nIDResource);
    int i = 0;
    std::size_t start = 0;
    while (i < index) {
        std::size_t nl = all.find('\n', start);
        if (nl == std::string::npos) {
            out.clear();
            return FALSE;
        }
        start = nl + 1;
        ++i;
    }
    std::size_t end = all.find('\n', start);
    out = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return TRUE;
}
