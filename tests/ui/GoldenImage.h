#pragma once

#include <string>

// Compares the whole screen with golden/NAME.png beside the tests, pixel for
// pixel. TVK_UPDATE_GOLDEN=1 writes the golden file instead. On a mismatch
// the actual screen and a difference image (changed pixels red) are written
// to the temporary folder and the message names them.
::testing::AssertionResult ScreenMatchesGolden(const std::string& name);
