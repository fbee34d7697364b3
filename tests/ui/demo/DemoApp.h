#pragma once

#include "DemoView.h"

#include "platform/afx/CWinApp.h"

namespace demo {

// The demonstration program's application object.
class DemoApp : public CWinApp {
public:
    BOOL InitInstance() override;
    DemoView* View() const;
};

}  // namespace demo
