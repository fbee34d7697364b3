#pragma once

#include "platform/afx/CDocument.h"

// The document the single-document framework needs; the measurement data
// lives in the view's data file, so it holds and stores nothing.
class CTVKDoc : public CDocument {
public:
    BOOL OnNewDocument() override { return CDocument::OnNewDocument(); }
    void Serialize(CArchive&) override {}
    DECLARE_DYNCREATE(CTVKDoc)
};
