#pragma once

#include "platform/afx/CDocument.h"

namespace demo {

// The document the template needs; it holds nothing.
class DemoDoc : public CDocument {
public:
    DECLARE_DYNCREATE(DemoDoc)
};

}  // namespace demo
