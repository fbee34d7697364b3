/*
 * Connects the application object to the host: main wraps theApp in small functions and passes
 * them to Tvk7Main, which decides when they run. The functions read the application's members
 * directly and mostly without locks, so they must be called on the user-interface thread. The host
 * and the web code see only the plain structures filled here.
 */
#include "app/CTVKApp.h"
#include "app/CalibratorCheck.h"
#include "host/Tvk7Main.h"
#include "platform/afx/CFrameWnd.h"
#include "platform/afx/CView.h"

// The one application object of the program.
CTVKApp theApp;

int main(int argc, char** argv)
{
    // On the user-interface thread, which owns these members.
    FleetHooks fleet;
    fleet.sample = [] {
        CTVKApp& app = TheApp();
        mqtt::MeterSnapshot s;
        s.running = app.m_running.load() == 1;
        s.jacket = app.m_device.IsPresent();
        s.test = app.m_testNumber;
        s.input = app.m_input;
        // The input may lie outside the table: -1, for example, gives 0.0 instead of reading
        // before its start.
        s.constant = app.m_input >= 0 && app.m_input < CTVKApp::kInputs ? app.m_calibration[app.m_input] : 0.0;
        s.dataPath = app.m_dataPath;
        return s;
    };
    fleet.listen = [](std::function<void(const IntervalRecord&, int)> listener) {
        // Replaces the listener before it. Tvk7Main passes null at the end, which leaves the
        // application with none.
        TheApp().m_intervalTaken = std::move(listener);
    };
    return Tvk7Main(
        argc, argv,
        [] {
            CTVKApp& app = TheApp();
            web::MeterState s;
            s.measured = true;
            // Exactly 1 counts as running; other values, zero or not, are reported as stopped.
            s.running = app.m_running.load() == 1;
            s.level = app.m_currentLevel.load();
            s.overSeen = app.m_overSeen != 0;
            s.underSeen = app.m_underSeen != 0;
            s.testNumber = app.m_testNumber;
            // Left unset until there are maxima to show, so the page can tell no interval from one
            // of zeros.
            if (IntervalMaxima m; app.LatestMaxima(m))
                s.interval = web::IntervalExtremes{m.LAFmax, m.LASmax, m.LAFmin, m.LCpeak, m.LZpeak};
            s.dataFile = app.m_dataPath;
            s.dosimeters = app.Dosimeters();
            s.dosimeterChoice = app.ChosenDosimeters();
            s.testIntervals = app.ElapsedIntervals();
            // Needs both a counted interval and a record, since the pointer may still be null.
            if (s.testIntervals > 0 && app.m_newestRecord)
                s.testLeq = app.m_newestRecord->levelA.eq;
            // The rule chosen waits for a cleared run, which the acquisition
            // thread makes: read what the run counts with under its lock.
            float criterion = 0, threshold = 0;
            int exchangeRate = 0;
            app.RunDoseRule(criterion, threshold, exchangeRate);
            // If the run counts with a criterion of 90 and 85 has been chosen, this is true and
            // nextCriterion is 85. After the run takes the new rule over, the values agree and it
            // is false again.
            s.doseWaiting = app.m_doseCriterion != criterion || app.m_doseThreshold != threshold ||
                app.m_doseExchangeRate != exchangeRate;
            s.nextCriterion = app.m_doseCriterion;
            s.nextThreshold = app.m_doseThreshold;
            s.nextExchangeRate = app.m_doseExchangeRate;
            // The view has the focus: no dialog, panel or menu is in front of the screens.
            const auto* frame = dynamic_cast<const CFrameWnd*>(AfxGetMainWnd());
            // Without a frame window or an active view the result is false, even if nothing has
            // the focus and both pointers are null.
            const CWnd* view = frame ? frame->GetActiveView() : nullptr;
            s.screensInFront = view && CWnd::GetFocus() == view;
            return s;
        },
        &theApp, std::move(fleet),
        [](const web::CalibrationCheckRequest& request, std::string& error) {
            calibratorcheck::Request r;
            r.calibratorDb = request.calibratorDb;
            r.backgroundDb = request.backgroundDb;
            // Cast by number, so the two role enumerations must keep the same values in the same
            // order.
            r.role = static_cast<calibratorcheck::Role>(request.role);
            return calibratorcheck::Run(TheApp(), r, error);
        });
}
