#pragma once

#include <gtest/gtest.h>

#include <string>

class Surface;

// Compares a rendered surface with tests/gdi/golden/<name>.png pixel for
// pixel. On a mismatch it writes <name>.actual.png and <name>.diff.png
// (mismatches in red over a dimmed copy) to $TVK_GOLDEN_OUT or the working
// directory. With TVK_UPDATE_GOLDEN=1 it rewrites the golden instead.
::testing::AssertionResult MatchesGolden(const Surface& actual, const std::string& name);
