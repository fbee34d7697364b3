#include "host/Tvk7Main.h"
#include "tests/host/shell/PlaceholderApp.h"

// The shell of the program with a stand-in application: the meter's menu
// bar, About, Job / Area, Select Input and the save-file dialog, for the
// scripted tests of the window system.
placeholder::App theApp;

int main(int argc, char** argv) { return Tvk7Main(argc, argv); }
