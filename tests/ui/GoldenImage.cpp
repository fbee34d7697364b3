/*
 * Compares the current screen with a stored PNG and reports the number of differing pixels as a
 * gtest result. In update mode it stores the screen and succeeds without comparing; otherwise a
 * golden image that cannot be read is a failure, not a reason to create one.
 */
#include <gtest/gtest.h>

#include "GoldenImage.h"

#include "platform/gdi/PngFile.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/WindowManager.h"

#include <cstdlib>
#include <filesystem>

::testing::AssertionResult ScreenMatchesGolden(const std::string& name)
{
    const Surface& screen = *WindowManager::Get().Screen();
    std::filesystem::path golden = std::filesystem::path(TVK_TEST_DIR) / "golden" / (name + ".png");
    std::string error;
    const char* update = std::getenv("TVK_UPDATE_GOLDEN");
    // Just the exact value "1" switches to writing; other values still compare.
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(golden.parent_path());
        if (!PngFile::Write(screen, golden, &error))
            return ::testing::AssertionFailure() << "cannot write " << golden << ": " << error;
        return ::testing::AssertionSuccess();
    }
    auto expected = PngFile::Read(golden, &error);
    if (!expected)
        return ::testing::AssertionFailure()
            << "no golden image " << golden << " (" << error << "); run with TVK_UPDATE_GOLDEN=1";
    long differing = 0;
    Surface diff(screen.Width(), screen.Height());
    bool sameSize = expected->Width() == screen.Width() && expected->Height() == screen.Height();
    for (int y = 0; y < screen.Height(); ++y) {
        for (int x = 0; x < screen.Width(); ++x) {
            Pixel a = screen.At(x, y);
            Pixel b = sameSize ? expected->At(x, y) : 0xFFFFFFFFu;
            if (a != b) {
                ++differing;
                diff.Set(x, y, 0xFF0000);
            } else {
                // Equal pixels are dimmed to a quarter so the red ones stand out. The mask drops
                // bits shifted in from the neighbouring channel: 0xFF8040 becomes 0x3FE010, then
                // 0x3F2010.
                diff.Set(x, y, (a >> 2) & 0x3F3F3F);
            }
        }
    }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    std::filesystem::path out = std::filesystem::temp_directory_path() / "tvk-ui-golden";
    std::filesystem::create_directories(out);
    PngFile::Write(screen, out / (name + ".actual.png"), nullptr);
    PngFile::Write(diff, out / (name + ".diff.png"), nullptr);
    return ::testing::AssertionFailure() << differing << " pixels differ from " << golden << "; see "
                                         << (out / (name + ".actual.png")) << " and " << (out / (name + ".diff.png"));
}
