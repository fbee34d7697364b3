/*
 * Ties the two names to their edit fields; one DoDataExchange both fills the fields and reads them
 * back, as dx directs.
 */
#include "skin/CJobAreaDlg.h"

#include "platform/ui/CDataExchange.h"
#include "res/tables/ResourceIds.h"

IMPLEMENT_DYNAMIC(CJobAreaDlg, CDialog)

CJobAreaDlg::CJobAreaDlg(CWnd* parent) : CDialog(IDD_JOB_AREA, parent) {}

void CJobAreaDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_AREA_NAME, m_areaName);
    DDX_Text(dx, IDC_JOB_NAME, m_jobName);
}
