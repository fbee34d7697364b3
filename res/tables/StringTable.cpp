/*
 * Holds the program's strings by id.
 */
#include "platform/ui/Messages.h"
#include "res/tables/ResourceIds.h"
#include "res/tables/TvkResources.h"

namespace {

// The first text packs seven fields told apart by position, so each newline must stay.
constexpr StringEntry kStrings[] = {
    {IDR_MAINFRAME, "TVK-7\n\nceTVK\nceTVK Files (*.tvk)\n.tvk\nceTVK.Document\nceTVK.Document"},
    {AFX_IDS_APP_TITLE, "TVK - 7"},
    {AFX_IDS_IDLEMESSAGE, "Ready"},
};

}  // namespace

std::span<const StringEntry> TvkStrings() { return kStrings; }
