/*
 * Names a key press by trying three cases in order: letters, a few keys with fixed names, then
 * SDL's own name for the rest.
 */
#include "Engine/Runtime/SdlKeys.h"

#include <SDL.h>

namespace Engine {

std::optional<UI::KeyEvent> KeyEventFromSdl(std::int32_t keycode, std::uint16_t modifiers, bool repeat) {
    if (modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI))
        return std::nullopt;
    UI::KeyEvent key;
    key.Repeat = repeat;
    // Letter keycodes are the lower-case letter whatever shift and caps lock say.
    if (keycode >= SDLK_a && keycode <= SDLK_z) {
        // SDL's letter keycodes equal their ASCII codes, so the cast is enough: 97 gives "a".
        key.Key = std::string(1, static_cast<char>(keycode));
        return key;
    }
    switch (keycode) {
    case SDLK_BACKSPACE:
        key.Key = "Backspace";
        break;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
        key.Key = "Enter";
        break;
    case SDLK_SPACE:
        key.Key = "Space";
        break;
    case SDLK_ESCAPE:
        key.Key = "Escape";
        break;
    case SDLK_TAB:
        // Tab is the one key here whose name carries Shift; for the others Shift leaves the name
        // unchanged.
        key.Key = (modifiers & KMOD_SHIFT) ? "Shift+Tab" : "Tab";
        break;
    default:
        key.Key = SDL_GetKeyName(keycode);
        if (key.Key.empty())
            return std::nullopt;
    }
    return key;
}

} // namespace Engine
