/*
 * Builds an InputEvent for a stylus, key or character action and hands it to the window manager
 * through one helper, Post.
 */
#include "host/InputPoster.h"

#include "platform/files/TextCodec.h"
#include "platform/ui/WindowManager.h"

namespace inputposter {
namespace {

constexpr unsigned kShift = 0x10;
constexpr unsigned kControl = 0x11;

void Post(InputEvent::Kind kind, int x, int y, unsigned code)
{
    InputEvent e;
    e.kind = kind;
    e.pt = {x, y};
    e.code = code;
    WindowManager::Get().PostInput(e);
}

}  // namespace

void Stylus(InputEvent::Kind kind, int x, int y) { Post(kind, x, y, 0); }

// The modifiers nest around the key: Ctrl+Shift+A posts Ctrl down, Shift down, A down, A up, Shift
// up, Ctrl up.
void Key(unsigned vk, bool ctrl, bool shift)
{
    using K = InputEvent::Kind;
    if (ctrl)
        Post(K::KeyDown, 0, 0, kControl);
    if (shift)
        Post(K::KeyDown, 0, 0, kShift);
    Post(K::KeyDown, 0, 0, vk);
    Post(K::KeyUp, 0, 0, vk);
    if (shift)
        Post(K::KeyUp, 0, 0, kShift);
    if (ctrl)
        Post(K::KeyUp, 0, 0, kControl);
}

// Characters go out without key presses, so text does not depend on a keyboard layout.
void Text(const std::string& utf8)
{
    for (char32_t cp : textcodec::Utf8ToCodePoints(utf8))
        Post(InputEvent::Kind::Char, 0, 0, static_cast<unsigned>(cp));
}

}  // namespace inputposter
