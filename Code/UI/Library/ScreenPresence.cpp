/*
 * Keeps one process-wide set of screen names. Set inserts or erases a name, so marking one twice
 * or erasing an absent one changes nothing, and IsOnScreen looks it up.
 */
#include "Code/UI/Library/ScreenPresence.h"

#include <set>

namespace Code::UI::Library {

namespace {
std::set<std::string>& OnScreen() {
    static std::set<std::string> screens;
    return screens;
}
} // namespace

bool ScreenPresence::IsOnScreen(const std::string& screen) {
    return OnScreen().count(screen) > 0;
}

void ScreenPresence::Set(const std::string& screen, bool onScreen) {
    if (onScreen)
        OnScreen().insert(screen);
    else
        OnScreen().erase(screen);
}

void ScreenPresence::Clear() {
    OnScreen().clear();
}

} // namespace Code::UI::Library
