#pragma once

#include "platform/ui/CDialog.h"

#include <string>

namespace placeholder {

// Dialog template 138 with its two names exchanged.
class JobAreaDlg : public CDialog {
public:
    JobAreaDlg();
    void DoDataExchange(CDataExchange* dx) override;

    std::string job, area;
};

}  // namespace placeholder
