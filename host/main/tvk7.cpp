#include "host/PlaceholderApp.h"
#include "host/Tvk7Main.h"

// The one application object of the program.
placeholder::App theApp;

int main(int argc, char** argv) { return Tvk7Main(argc, argv); }
