#pragma once

#include "platform/ui/ResourceTables.h"

// A small program built the way the meter is: a frame with a menu bar, a
// view that repaints on a 200 ms timer, a settings dialog from a template,
// a question box, the save-file dialog and a command its update handler
// disables. These are its ids and resources.
namespace demo {

constexpr UINT kMenu = 500;
constexpr UINT kSettingsDlg = 501;
constexpr UINT kCmdSettings = 41001, kCmdSaveAs = 41002, kCmdStart = 41003, kCmdStop = 41004, kCmdAsk = 41005;
constexpr int kName = 1100, kPlace = 1101, kModeFirst = 1110, kCount = 1120, kSpin = 1121, kApply = 1130;
constexpr UINT_PTR kViewTimer = 1234;

const ResourceTables& Tables();

}  // namespace demo
