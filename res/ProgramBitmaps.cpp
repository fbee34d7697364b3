/*
 * Lists the required bitmap ids at compile time and checks the embedded table against that list at
 * start-up.
 */
#include "res/ProgramBitmaps.h"

#include <array>

namespace {

constexpr std::array<unsigned, 32> kRequired = [] {
    std::array<unsigned, 32> ids{};
    // The ids run from 131 + 0 to 131 + 31 = 162.
    for (unsigned i = 0; i < ids.size(); ++i)
        ids[i] = 131 + i;
    return ids;
}();

}  // namespace

std::span<const unsigned> RequiredBitmapIds() { return kRequired; }

bool InstallProgramBitmaps(std::string* error)
{
    const BitmapResourceTable& table = ProgramBitmaps();
    BitmapResourceTable::SetCurrent(&table);
    return table.Verify(kRequired, error);
}
