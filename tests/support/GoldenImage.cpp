/*
 * Compares a rendered surface with a stored PNG pixel by pixel and, when they differ, writes the
 * render and a diff picture to a folder for inspection. With TVK_UPDATE_GOLDEN set to 1 it writes
 * the golden image from the render and does no comparison. Otherwise a golden image that cannot be
 * read or has another size fails before any pixel is looked at.
 */
#include "tests/support/GoldenImage.h"

#include "platform/gdi/PngFile.h"
#include "platform/gdi/Surface.h"

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

fs::path MismatchFolder()
{
    const char* outDir = std::getenv("TVK_GOLDEN_OUT");
    fs::path out = outDir && *outDir ? fs::path(outDir) : fs::current_path() / "golden-mismatches";
    // Given an error code, create_directories does not throw when the folder cannot be made, so
    // the comparison still gives its result.
    std::error_code ignored;
    fs::create_directories(out, ignored);
    return out;
}

}  // namespace

::testing::AssertionResult CompareWithGolden(const Surface& actual, const fs::path& goldenDir, const std::string& name)
{
    const fs::path golden = goldenDir / (name + ".png");
    std::string error;
    const char* update = std::getenv("TVK_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        fs::create_directories(goldenDir);
        if (!PngFile::Write(actual, golden, &error))
            return ::testing::AssertionFailure() << "cannot write " << golden << ": " << error;
        return ::testing::AssertionSuccess() << "rewrote " << golden;
    }
    auto expected = PngFile::Read(golden, &error);
    if (!expected)
        return ::testing::AssertionFailure() << error << " (render it with TVK_UPDATE_GOLDEN=1 and review it)";

    const fs::path out = MismatchFolder();
    const fs::path actualPath = out / (name + ".actual.png");
    const fs::path diffPath = out / (name + ".diff.png");
    // A diff needs pixels at equal positions, so for unequal sizes only the render is written.
    if (expected->Width() != actual.Width() || expected->Height() != actual.Height()) {
        PngFile::Write(actual, actualPath, nullptr);
        return ::testing::AssertionFailure()
            << name << ": size " << actual.Width() << " x " << actual.Height() << ", golden " << expected->Width()
            << " x " << expected->Height() << "; wrote " << actualPath;
    }
    // Shows mismatches in red over the render at a quarter of its brightness. The mask drops the
    // bits that the shift brings in from the neighbouring channel: 0xFF8040 becomes 0x3FE010, then
    // 0x3F2010.
    Surface diff(actual.Width(), actual.Height());
    long long mismatches = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < actual.Height(); ++y) {
        for (int x = 0; x < actual.Width(); ++x) {
            const Pixel a = actual.At(x, y), e = expected->At(x, y);
            if (a != e) {
                // Rows are scanned from the top, so the position kept is the topmost mismatch, and
                // the leftmost in its row.
                if (mismatches++ == 0) {
                    firstX = x;
                    firstY = y;
                }
                diff.Set(x, y, 0xFF0000);
            } else {
                // Dimmed copy so the red stands out.
                diff.Set(x, y, (a >> 2) & 0x3F3F3F);
            }
        }
    }
    if (mismatches == 0)
        return ::testing::AssertionSuccess();
    PngFile::Write(actual, actualPath, nullptr);
    PngFile::Write(diff, diffPath, nullptr);
    return ::testing::AssertionFailure() << name << ": " << mismatches << " pixels differ from " << golden
                                         << ", first at (" << firstX << ", " << firstY << "); wrote " << actualPath
                                         << " and " << diffPath;
}
