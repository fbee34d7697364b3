/*
 * Ties the two edit controls to the dialog's strings; one exchange routine serves both directions,
 * with dx deciding whether controls are filled or read.
 */
#include "tests/host/shell/PlaceholderJobAreaDlg.h"

#include "platform/ui/CDataExchange.h"
#include "res/tables/ResourceIds.h"

namespace placeholder {

JobAreaDlg::JobAreaDlg() : CDialog(IDD_JOB_AREA) {}

void JobAreaDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_AREA_NAME, area);
    DDX_Text(dx, IDC_JOB_NAME, job);
}

}  // namespace placeholder
