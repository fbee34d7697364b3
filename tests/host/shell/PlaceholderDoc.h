#pragma once

#include "platform/afx/CDocument.h"

namespace placeholder {

// The document the single-document template needs; it holds nothing.
class Doc : public CDocument {
public:
    DECLARE_DYNCREATE(Doc)
};

}  // namespace placeholder
