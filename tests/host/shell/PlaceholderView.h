#pragma once

#include "platform/afx/CView.h"

#include <string>

namespace placeholder {

// Shows the time since start in 200 ms ticks and the job and area names,
// and opens the resources' dialogs from the menu commands.
class View : public CView {
public:
    void OnDraw(CDC* dc) override;
    void OnInitialUpdate() override;
    void OnTimer(UINT_PTR id);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnCalibrate();
    void OnJobArea();
    void OnSaveAs();
    void OnSetDataPath();
    void OnReset() { ticks = 0; }

    int ticks = 0;
    std::string job = "Untitled Job", area = "TVK-7 Measurement";

    DECLARE_DYNCREATE(View)

protected:
    DECLARE_MESSAGE_MAP()
};

}  // namespace placeholder
