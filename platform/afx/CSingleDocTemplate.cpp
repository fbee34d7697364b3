/*
 * Opens the single document with its frame, or resets the one already open. m_pOnlyDoc tells the
 * two cases apart and is cleared through RemoveDocument when the document is destroyed. A path is
 * refused with null in both cases; only new documents are made.
 */
#include "platform/afx/CSingleDocTemplate.h"

#include "platform/afx/CDocument.h"
#include "platform/afx/CFrameWnd.h"
#include "platform/afx/CWinApp.h"

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                                       const CRuntimeClass* viewClass)
    : CDocTemplate(resourceId, docClass, frameClass, viewClass)
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    // The document may live longer, and its destructor would otherwise call into this template.
    if (m_pOnlyDoc)
        m_pOnlyDoc->m_pDocTemplate = nullptr;
}

void CSingleDocTemplate::RemoveDocument(CDocument* doc)
{
    if (doc == m_pOnlyDoc)
        m_pOnlyDoc = nullptr;
    CDocTemplate::RemoveDocument(doc);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible)
{
    if (m_pOnlyDoc) {
        // The one document is reused for a new file.
        if (path || !m_pOnlyDoc->OnNewDocument())
            return nullptr;
        return m_pOnlyDoc;
    }
    CDocument* doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    m_pOnlyDoc = doc;
    // If creation fails after a view was attached, losing that view would delete the document, and
    // the delete below would be a second one.
    doc->m_bAutoDelete = false;  // not while the frame is being made
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    if (!frame) {
        // The destructor calls RemoveDocument, which clears m_pOnlyDoc, so the next call starts
        // afresh.
        delete doc;
        return nullptr;
    }
    doc->m_bAutoDelete = true;
    if (path || !doc->OnNewDocument()) {
        // Automatic deletion is on again, so the document goes with its last view and needs no
        // delete here.
        frame->DestroyWindow();
        return nullptr;
    }
    CWinApp* app = AfxGetApp();
    // The first frame becomes the main window, whose end also ends the message loop; a main window
    // already set is kept.
    if (app && !app->m_pMainWnd) {
        app->m_pMainWnd = frame;
        CWnd::SetMainWindow(frame);
    }
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}
