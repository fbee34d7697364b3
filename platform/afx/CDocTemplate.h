/*
 * Holds one resource id and three run-time classes, from which the creation methods build a
 * document and its frame with a view. How many documents may be open is left to the derived class
 * through OpenDocumentFile.
 */
#pragma once

#include "platform/ui/CCmdTarget.h"

#include <string>

struct CRuntimeClass;
class CDocument;
class CFrameWnd;

// Makes documents with their frame and view from run-time classes.
class CDocTemplate : public CCmdTarget {
public:
    // Indices of the parts of the template's string ("\n"-separated).
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

    CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                 const CRuntimeClass* viewClass);
    ~CDocTemplate() override;

    virtual CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) = 0;
    // Called from the document's destructor, so an override must not delete the document.
    virtual void RemoveDocument(CDocument* doc);

    CDocument* CreateNewDocument();
    CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
    void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);
    BOOL GetDocString(std::string& out, DocStringIndex index) const;

    // Serves both the template's string and the frame's accelerators and title.
    UINT m_nIDResource;

protected:
    // A null document or frame class makes its creation method return null; a null view class
    // gives a frame without a view.
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;
};
