/*
 * Turns stylus actions, key presses and text into input events for the window manager's queue. A
 * stylus action is posted as a single event. A key press or a text is first built as a list and
 * handed over in one call, so that a full queue cannot take a modifier's press and refuse its
 * release.
 */
#include "host/InputPoster.h"

#include "platform/files/TextCodec.h"
#include "platform/ui/WindowManager.h"

#include <vector>

namespace inputposter {
namespace {

constexpr unsigned kShift = 0x10;
constexpr unsigned kControl = 0x11;

InputEvent Event(InputEvent::Kind kind, unsigned code, int x = 0, int y = 0)
{
    InputEvent e;
    e.kind = kind;
    e.pt = {x, y};
    e.code = code;
    return e;
}

}  // namespace

bool Stylus(InputEvent::Kind kind, int x, int y) { return WindowManager::Get().PostInput(Event(kind, 0, x, y)); }

bool Key(unsigned vk, bool ctrl, bool shift)
{
    using K = InputEvent::Kind;
    std::vector<InputEvent> events;
    if (ctrl)
        events.push_back(Event(K::KeyDown, kControl));
    if (shift)
        events.push_back(Event(K::KeyDown, kShift));
    events.push_back(Event(K::KeyDown, vk));
    events.push_back(Event(K::KeyUp, vk));
    // Modifiers come up in the reverse order of their presses: Ctrl, Shift, key down, then key,
    // Shift, Ctrl up.
    if (shift)
        events.push_back(Event(K::KeyUp, kShift));
    if (ctrl)
        events.push_back(Event(K::KeyUp, kControl));
    return WindowManager::Get().PostInputs(events);
}

bool Text(const std::string& utf8)
{
    std::vector<InputEvent> events;
    for (char32_t cp : textcodec::Utf8ToCodePoints(utf8))
        events.push_back(Event(InputEvent::Kind::Char, static_cast<unsigned>(cp)));
    return WindowManager::Get().PostInputs(events);
}

}  // namespace inputposter
