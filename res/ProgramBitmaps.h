#pragma once

#include "platform/gdi/BitmapResourceTable.h"

#include <span>
#include <string>

// The bitmaps of res/, embedded at build time: "<id>-<name>.bmp" is bitmap
// <id>. Defined by the build (tvk_embed_bitmaps).
const BitmapResourceTable& ProgramBitmaps();

// The bitmap ids the meter loads: the skins, pictures and panels 131 to 162.
std::span<const unsigned> RequiredBitmapIds();

// Start-up: makes the program's bitmaps the current resources and checks
// that every required id is there and decodes. False, with a message naming
// each missing or damaged id, otherwise; the table is installed either way.
bool InstallProgramBitmaps(std::string* error);
