// skingen: draws every skin bitmap of res/ from code and writes them as
// 8-bit palette BMPs, "<id>-<name>.bmp", into a folder:
//
//   skingen OUTDIR
//
// The same build always writes the same bytes, so the committed pictures
// can be checked against a fresh run.

#include "platform/gdi/Surface.h"
#include "skin/SkinBitmaps.h"
#include "tools/cli/Diagnostics.h"
#include "tools/cli/ExitCodes.h"
#include "tools/skingen/PageArt.h"
#include "tools/skingen/PaletteBmp.h"
#include "tools/skingen/PanelArt.h"
#include "tools/skingen/PictureArt.h"
#include "tools/skingen/SkinArt.h"
#include "tools/skingen/SkinCanvas.h"

#include <filesystem>
#include <iostream>
#include <string>

using namespace skinbmp;

namespace {

// Paints one canvas for each entry of the bitmap table and stores it as a palette BMP. main checks
// the arguments, makes the output folder, then walks kAll: it builds a canvas of the entry's size,
// lets Draw paint it and hands the pixels to PaletteBmp::Write. Draw only chooses, by id, the art
// routine that does the painting. Each entry gets a fresh canvas, so nothing painted for one
// picture shows in the next. The first failed write ends the run with status 1, and files written
// before it stay.
void Draw(SkinCanvas& c, int id)
{
    switch (id) {
    case kLevelBar:
        PictureArt::LevelBar(c);
        return;
    case kMainSkin:
        PageArt::Main(c);
        return;
    case kLeqSkin:
        PageArt::Leq(c);
        return;
    case kOctaveSkin:
        PageArt::OctaveLeq(c);
        return;
    case kDoseSkin:
        PageArt::Dose(c);
        return;
    case kLnSkin:
        PageArt::Ln(c);
        return;
    case kPickerPanel:
        PanelArt::Options(c);
        return;
    case kWeightingPanel:
        PanelArt::Weighting(c);
        return;
    case kDosePanel:
        PanelArt::Settings(c);
        return;
    case kKeypadPanel:
        PanelArt::Keypad(c);
        return;
    case kAveragingPanel:
        PanelArt::Averaging(c);
        return;
    // The canvas starts out black, so the whole area gets the screen colour before the arrow goes
    // on top.
    case kLitUnder:
        c.Fill({0, 0, c.Width(), c.Height()}, art::kScreen);
        PictureArt::Arrow(c, 0, 0, false, true);
        return;
    case kLitOver:
        c.Fill({0, 0, c.Width(), c.Height()}, art::kScreen);
        PictureArt::Arrow(c, 0, 0, true, true);
        return;
    // An id without a case ends up here, so a new table entry with a routine of its own needs a
    // case above.
    default:
        PictureArt::LitFace(c, id);
        return;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const cli::Diagnostics say("skingen");
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--version")
        return say.Version();
    if (first == "--help" || first == "-h") {
        std::cout << "usage: skingen OUTDIR\n\nDraws every skin bitmap into OUTDIR as <id>-<name>.bmp.\n";
        return cli::kSuccess;
    }
    // A lone "-" is taken as a folder name, because only longer words starting with a dash count
    // as options.
    if (argc != 2 || (first.size() > 1 && first[0] == '-'))
        return say.Usage(argc != 2 ? "one output folder is needed (usage: skingen OUTDIR)" : "unknown option " + first);
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    // Passing ec keeps a file-system error from throwing; the is_directory test decides instead,
    // so a folder that already exists is accepted too.
    std::filesystem::create_directories(out, ec);
    if (!std::filesystem::is_directory(out)) {
        std::cerr << "skingen: " << out.string() << " is not a folder it can write to\n";
        return 1;
    }
    for (const Entry& e : kAll) {
        SkinCanvas canvas(e.width, e.height, RGB(0, 0, 0));
        Draw(canvas, e.id);
        const std::filesystem::path file = out / (std::to_string(e.id) + "-" + std::string(e.name) + ".bmp");
        std::string error;
        if (!PaletteBmp::Write(canvas.Pixels(), file, &error)) {
            std::cerr << "skingen: " << error << "\n";
            return 1;
        }
    }
    return 0;
}
