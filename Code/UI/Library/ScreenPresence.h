#pragma once
// Which screens are on screen right now, by class name: a screen that names itself (PresenceName) is
// marked from right before its OnAdded to right before its OnRemoved, and its own IsOnScreen() reads it
// back (the UI manager asks before it shows a day-change popup). Tests' stand-ins mark themselves under
// the real screens' names.
#include <string>

namespace Code::UI::Library {

class ScreenPresence {
public:
    static bool IsOnScreen(const std::string& screen);
    static void Set(const std::string& screen, bool onScreen);
    static void Clear();
};

} // namespace Code::UI::Library
