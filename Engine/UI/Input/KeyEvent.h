#pragma once

#include <string>

namespace Engine::UI {

// One key press as the UI sees it, whatever the platform. Key is one lower-case letter "a".."z" for a
// letter key (shift and caps lock do not change it), "Backspace", "Enter" (either Enter key), "Space" or
// "Escape" for those keys, "Tab" and "Shift+Tab" (Tab with shift held), and the platform's name of the key
// for any other.
struct KeyEvent {
    std::string Key;
    bool Repeat = false; // sent again because the key is held down
};

} // namespace Engine::UI
