#pragma once
// The UI's key for an SDL key press (see KeyEvent). Presses with Ctrl, Alt or the system key held are
// the desktop's shortcuts, not typing: they give none, as do keys SDL has no name for.
#include "Engine/UI/Input/KeyEvent.h"

#include <cstdint>
#include <optional>

namespace Engine {

// keycode: SDL_Keycode (the key as the keyboard layout names it); modifiers: SDL_Keymod.
std::optional<UI::KeyEvent> KeyEventFromSdl(std::int32_t keycode, std::uint16_t modifiers, bool repeat);

} // namespace Engine
