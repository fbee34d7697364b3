#pragma once

#include "platform/ui/CDialog.h"

#include <string>

// The job and area names that tag a measurement, edited in template 138.
// OK takes the two fields into the members; Cancel leaves them alone.
class CJobAreaDlg : public CDialog {
public:
    explicit CJobAreaDlg(CWnd* parent = nullptr);

    void DoDataExchange(CDataExchange* dx) override;

    std::string m_areaName;
    std::string m_jobName;

    DECLARE_DYNAMIC(CJobAreaDlg)
};
