/*
 * Links a document to its views and its template without owning either. AddView and RemoveView
 * keep both directions of the view link in step, and commands the document does not handle pass on
 * to the template.
 */
#pragma once

#include "platform/ui/CCmdTarget.h"

#include <string>
#include <vector>

class CArchive;
class CDocTemplate;
class CView;

// The data side of document and view. Deleted with its last view when
// m_bAutoDelete is set (the default).
class CDocument : public CCmdTarget {
public:
    CDocument();
    ~CDocument() override;

    virtual BOOL OnNewDocument();
    virtual void Serialize(CArchive& ar);
    virtual void DeleteContents();
    virtual void OnCloseDocument();
    BOOL OnCmdMsg(UINT nID, int nCode, void* extra, AFX_CMDHANDLERINFO* info) override;

    void AddView(CView* view);
    // May delete the document when the last view goes.
    void RemoveView(CView* view);
    const std::vector<CView*>& Views() const { return m_views; }
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CCmdTarget* hintObject = nullptr);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    void SetTitle(std::string_view title) { m_strTitle = title; }
    const std::string& GetTitle() const { return m_strTitle; }

    // Set by the template that created the document and cleared when either of them goes.
    CDocTemplate* m_pDocTemplate = nullptr;
    // Turned off for a while where the document must survive without views.
    bool m_bAutoDelete = true;

    DECLARE_DYNAMIC(CDocument)

protected:
    DECLARE_MESSAGE_MAP()

private:
    std::vector<CView*> m_views;
    std::string m_strTitle;
    // Stops a second close from within the first, and deletion by RemoveView meanwhile.
    bool m_closing = false;
};
