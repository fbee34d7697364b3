// tvk7-demo: the demonstration program on tvk7's start-up (options, device
// root, simulated jacket, web or headless backend, script player), for the
// browser tests of the page. Each input its view gets and the settings
// taken are printed on stdout, one line each.
#include "host/Tvk7Main.h"
#include "platform/ui/ResourceTables.h"
#include "tests/ui/demo/DemoApp.h"
#include "tests/ui/demo/DemoResources.h"

#include <algorithm>
#include <cstdio>

namespace {

class DemoProgram : public demo::DemoApp {
public:
    // The start-up put the meter's resources in place; the demo has its own.
    BOOL InitApplication() override
    {
        ResourceTables::SetCurrent(&demo::Tables());
        return DemoApp::InitApplication();
    }
    BOOL InitInstance() override
    {
        if (!DemoApp::InitInstance())
            return FALSE;
        View()->tell = [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        };
        return TRUE;
    }
};

DemoProgram theApp;

// What the page shows beside the screen, as a meter's readings: the bar's
// place as the level, the starts as the test number.
web::MeterState Readings()
{
    web::MeterState s;
    const demo::DemoView* view = theApp.View();
    if (!view)
        return s;
    s.measured = true;
    s.running = view->running;
    s.testNumber = std::max(1, view->starts);
    s.level = 55.0f + float(view->ticks % 20) * 0.55f;
    s.overSeen = view->overSeen;
    // Where the meter keeps its working file, which the page shows apart.
    s.dataFile = "\\Program Files\\TVK-7\\tempdata.tvk";
    return s;
}

}  // namespace

int main(int argc, char** argv) { return Tvk7Main(argc, argv, Readings); }
