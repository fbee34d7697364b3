#include "app/CTVKApp.h"
#include "host/Tvk7Main.h"

// The one application object of the program.
CTVKApp theApp;

int main(int argc, char** argv)
{
    return Tvk7Main(argc, argv, [] { return theApp.m_running.load() == 1; });
}
