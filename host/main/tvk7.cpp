#include "app/CTVKApp.h"
#include "app/CalibratorCheck.h"
#include "host/Tvk7Main.h"

// The one application object of the program.
CTVKApp theApp;

int main(int argc, char** argv)
{
    // On the user-interface thread, which owns these members.
    return Tvk7Main(
        argc, argv,
        [] {
            CTVKApp& app = TheApp();
            web::MeterState s;
            s.measured = true;
            s.running = app.m_running.load() == 1;
            s.level = app.m_currentLevel.load();
            s.overSeen = app.m_overSeen != 0;
            s.underSeen = app.m_underSeen != 0;
            s.testNumber = app.m_testNumber;
            if (IntervalMaxima m; app.LatestMaxima(m))
                s.interval = web::IntervalExtremes{m.LAFmax, m.LASmax, m.LAFmin, m.LCpeak, m.LZpeak};
            s.dataFile = app.m_dataPath;
            return s;
        },
        [](const web::CalibrationCheckRequest& request, std::string& error) {
            calibratorcheck::Request r;
            r.calibratorDb = request.calibratorDb;
            r.backgroundDb = request.backgroundDb;
            r.role = static_cast<calibratorcheck::Role>(request.role);
            return calibratorcheck::Run(TheApp(), r, error);
        });
}
