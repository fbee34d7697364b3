#include "app/CTVKView.h"

#include "app/CTVKApp.h"
#include "app/CalibratorCheck.h"
#include "calibration/CSelectInputDlg.h"
#include "formats/MeasurementSidecarData.h"
#include "meter/AcquisitionLoop.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/CFileDialog.h"
#include "platform/ui/MessageBox.h"
#include "skin/CJobAreaDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kTvkFilter = "TVK Files (*.tvk)|*.tvk|All Files (*.*)|*.*||";

}  // namespace

// ---- The menu commands.

void CTVKView::OnUpdateWhileStopped(CCmdUI* ui) { ui->Enable(TheApp().m_running.load() == 0); }

void CTVKView::OnCalibrate()
{
    CTVKApp& app = TheApp();
    CSelectInputDlg dialog(this, app, app.m_device);
    if (!app.m_device.IsPresent()) {
        MessageBox("JX7 Jacket is not present", "Hardware Error", MB_OK);
        return;
    }
    if (app.m_running.load() == 1)
        return;
    m_busy = 1;
    dialog.input = app.m_input;
    std::copy(std::begin(app.m_calibration), std::end(app.m_calibration), dialog.constants);
    const std::int32_t gain = CurrentRange().gain;
    dialog.rangeGain = gain;
    // Recorded while the dialog is open, so that it can show the newest
    // level; the timer takes none of it, and the run is cleared after.
    app.m_running.store(1);
    const std::weak_ptr<bool> alive = AliveToken();
    if (dialog.DoModal() == IDOK) {
        app.m_input = dialog.input;
        std::copy(std::begin(dialog.constants), std::end(dialog.constants), app.m_calibration);
        if (std::string error; !calibratorcheck::RecordCalibrations(dialog.calibrations, error))
            MessageBox(error, "Calibration", MB_OK | MB_ICONWARNING);
    } else {
        app.m_device.SetInput(acquisition::DeviceTypeOf(app.m_input), 1);
        app.SetCalibration(static_cast<float>(app.m_calibration[app.m_input]) - static_cast<float>(gain));
    }
    ++app.m_testNumber;
    app.m_running.store(0);
    // The program may have ended while the dialog was up.
    if (const std::shared_ptr<bool> still = alive.lock(); !still || !*still) {
        app.RestartRun();
        return;
    }
    ClearRun();
    m_busy = 0;
}

void CTVKView::OnJobArea()
{
    CTVKApp& app = TheApp();
    CJobAreaDlg dialog;
    if (app.m_running.load() == 1)
        return;
    m_busy = 1;
    dialog.m_jobName = app.m_jobName;
    dialog.m_areaName = app.m_areaName;
    const std::weak_ptr<bool> alive = AliveToken();
    const INT_PTR result = dialog.DoModal();
    if (const std::shared_ptr<bool> still = alive.lock(); !still || !*still)
        return;
    if (result == IDOK) {
        app.m_jobName = dialog.m_jobName;
        app.m_areaName = dialog.m_areaName;
        ++app.m_testNumber;
        ClearRun();
    }
    m_busy = 0;
}

void CTVKView::OnFileReset()
{
    CTVKApp& app = TheApp();
    app.m_testNumber = 1;
    app.m_running.store(0);
    ClearRun();
    std::string error;
    if (!m_dataFile.Restart(error))
        MessageBox(error, "Data File", MB_OK | MB_ICONWARNING);
    // What is noted beside the tests (checks, events and their clips, spans) goes with them.
    else if (!formats::RemoveSidecar(m_dataFile.Path(), error))
        MessageBox(error, "Data File", MB_OK | MB_ICONWARNING);
}

std::optional<std::string> CTVKView::ChooseTvkFile(const char* initialName)
{
    // Prompting before overwriting matters: the file chosen is replaced.
    CFileDialog dialog(FALSE, "tvk", initialName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kTvkFilter, this);
    const std::weak_ptr<bool> alive = AliveToken();
    const INT_PTR result = dialog.DoModal();
    if (const std::shared_ptr<bool> still = alive.lock(); !still || !*still)
        return std::nullopt;
    if (result != IDOK)
        return std::nullopt;
    return dialog.GetPathName();
}

void CTVKView::OnFileSaveAs()
{
    CTVKApp& app = TheApp();
    // Stopped, whether or not the save is then made.
    app.m_running.store(0);
    const std::optional<std::string> chosen = ChooseTvkFile(nullptr);
    if (!chosen)
        return;
    std::string error;
    if (!m_dataFile.SaveAs(*chosen, error)) {
        MessageBox(error, "Save As", MB_OK | MB_ICONWARNING);
        return;
    }
    app.m_testNumber = 1;
    ClearRun();
    CarrySidecarTo(*chosen);
}

void CTVKView::CarrySidecarTo(const std::string& saved)
{
    // Carried even when there is none: a sidecar left by a file that the
    // measurement replaced must not be taken for its own.
    std::string error;
    if (!formats::CarrySidecar(m_dataFile.Path(), saved, true, error)) {
        MessageBox("The measurement is saved, but what is noted beside it (calibrator checks, events, excluded "
                   "spans) is not: " +
                       error,
                   "Save As", MB_OK | MB_ICONWARNING);
        return;
    }
    std::string why;
    const std::optional<formats::MeasurementSidecarData> data = formats::ReadSidecar(saved, why);
    if (data && data->checks.Drifted()) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "The calibrator checks before and after the tests differ by %.2f dB, more than %.1f dB: the "
                      "measurement may not be trusted. The drift is noted beside it.",
                      std::fabs(*data->checks.Drift()), formats::MeasurementChecks::kMostDrift);
        MessageBox(text, "Save As", MB_OK | MB_ICONWARNING);
    }
}

void CTVKView::OnFileSetDataPath()
{
    CTVKApp& app = TheApp();
    app.m_running.store(0);
    const std::optional<std::string> path = ChooseTvkFile(app.m_dataPath.c_str());
    if (!path)
        return;
    const std::string& chosen = *path;
    const std::string before = m_dataFile.Path();
    std::string error;
    const bool moved = m_dataFile.Move(chosen, error);
    if (!moved)
        MessageBox(error, "Set Data Path", MB_OK | MB_ICONWARNING);
    // A new file that cannot be opened leaves the data file where it was;
    // a move told of for the old file's sake has still been made.
    if (!moved && m_dataFile.Path() == before)
        return;
    app.m_dataPath = chosen;
    app.m_testNumber = 1;
    ClearRun();
    // The data file starts empty there: a sidecar of the measurement it
    // replaced is not its own.
    if (m_dataFile.Path() != before && !formats::RemoveSidecar(chosen, error))
        MessageBox(error, "Set Data Path", MB_OK | MB_ICONWARNING);
}
