#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class Surface;

// Compares a rendered surface with <goldenDir>/<name>.png pixel for pixel.
// On a mismatch it writes <name>.actual.png and <name>.diff.png (differing
// pixels red over a dimmed copy) to $TVK_GOLDEN_OUT, or else to
// golden-mismatches/ in the working directory, and names them. With
// TVK_UPDATE_GOLDEN=1 it rewrites the golden file instead.
::testing::AssertionResult CompareWithGolden(const Surface& actual, const std::filesystem::path& goldenDir,
                                             const std::string& name);

#ifdef TVK_TEST_DIR
// The golden files of a test folder live in its golden/ subfolder.
inline ::testing::AssertionResult MatchesGolden(const Surface& actual, const std::string& name)
{
    return CompareWithGolden(actual, std::filesystem::path(TVK_TEST_DIR) / "golden", name);
}
#endif
