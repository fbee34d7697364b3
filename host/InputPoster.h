#pragma once

#include "platform/ui/InputEvent.h"

#include <string>

// Input for the user-interface thread, from the script player or the web
// page, in the order the keyboard and the stylus would make it. Each goes
// into the queue whole, or not at all (false) when the queue is full.
namespace inputposter {

bool Stylus(InputEvent::Kind kind, int x, int y);
// Pressed and released, inside presses of the modifiers.
bool Key(unsigned vk, bool ctrl, bool shift);
// One character message per code point.
bool Text(const std::string& utf8);

}  // namespace inputposter
