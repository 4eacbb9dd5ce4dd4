#pragma once
// ErrorAdvice: what the critical error screen tells the player about a failure: what went wrong in
// plain words and what will help. Where starting the game again cannot help (a part of the game is
// missing, the device is out of space), it says what will instead.
#include <exception>
#include <string>

namespace Code::UI {

struct ErrorAdvice {
    std::string Title;
    std::string Text;
    // How much more it tells than the general advice: of several failures in one run, the screen keeps
    // the one with the most (what a restart cannot mend outranks what it can).
    int Weight = 0;

    // Advice for the error and the errors inside it (the outermost error that tells wins); the
    // general advice for an unknown or null error.
    static ErrorAdvice For(const std::exception_ptr& error);
};

} // namespace Code::UI
