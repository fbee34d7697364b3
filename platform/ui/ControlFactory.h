#pragma once

#include <memory>
#include <string>

class CWnd;

// The framework object for a window the system made by class name (the
// controls of a dialog template): CButton for "BUTTON" and so on.
std::shared_ptr<CWnd> MakeControlWrapper(const std::string& className);
