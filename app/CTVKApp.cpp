#include "app/CTVKApp.h"

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CTVKDoc.h"
#include "app/CTVKView.h"
#include "meter/AcquisitionLoop.h"
#include "platform/afx/CSingleDocTemplate.h"
#include "platform/kernel/DeviceFileSystem.h"
#include "platform/ui/ShellApi.h"
#include "res/ProgramBitmaps.h"
#include "res/tables/ResourceIds.h"
#include "storage/CalibrationConstantsFile.h"
#include "storage/SettingsFile.h"
#include "storage/UnsavedMeasurement.h"

#include <ctime>

BEGIN_MESSAGE_MAP(CTVKApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, &CTVKApp::OnAppAbout)
    ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
END_MESSAGE_MAP()

CTVKApp& TheApp() { return *static_cast<CTVKApp*>(AfxGetApp()); }

CTVKApp::CTVKApp() : CWinApp(nullptr) {}

CTVKApp::~CTVKApp() = default;

namespace {

std::uint32_t AcquisitionThread(void* argument)
{
    auto& app = *static_cast<CTVKApp*>(argument);
    return acquisition::Run(app.m_device, app, app);
}

}  // namespace

BOOL CTVKApp::InitInstance()
{
    SHInitExtraControls();
    m_programDirectory = DeviceFileSystem::ProgramDirectory();
    settingsfile::ReadReport report;
    if (settingsfile::Load(*this, m_programDirectory, &report) == settingsfile::LoadResult::damaged)
        m_startNotices.emplace_back("Settings", settingsfile::DamageMessage(m_programDirectory, report));
    if (report.constantsFileRefused > 0)
        m_startNotices.emplace_back("Calibration", calibrationconstants::RefusalMessage(report.constantsFileRefused));
    // Before the view empties the data file: what the last run left in it.
    UnsavedMeasurement::Result unsaved = UnsavedMeasurement::Keep(m_dataPath, std::time(nullptr));
    if (!unsaved.message.empty())
        m_startNotices.emplace_back("Data File", unsaved.message);
    m_dataFileStart = unsaved.mustAppend ? DataFile::Start::append : DataFile::Start::empty;
    std::string missing;
    if (!InstallProgramBitmaps(&missing))
        m_startNotices.emplace_back("Resources", missing);

    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CTVKDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CTVKView)));
    CCommandLineInfo info;
    ParseCommandLine(info);
    if (!ProcessShellCommand(info))
        return FALSE;
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();

    m_acquisitionThread = Thread::Start(AcquisitionThread, this);
    return m_acquisitionThread.IsValid();
}

int CTVKApp::ExitInstance()
{
    if (m_acquisitionThread.IsValid()) {
        m_stopRequest.store(1);
        do
            Thread::Sleep(kStopPollMs);
        while (m_stopRequest.load() != 0);
    }
    // At exit there is no one left to tell.
    std::string error;
    settingsfile::Save(*this, m_programDirectory, error);
    m_acquisitionThread = Thread();
    return CWinApp::ExitInstance();
}

void CTVKApp::OnAppAbout()
{
    CAboutDlg about;
    about.DoModal();
}
