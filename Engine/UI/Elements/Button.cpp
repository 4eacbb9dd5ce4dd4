/*
 * Passes each click its manipulator reports on to the button's own Clicked event.
 */
#include "Engine/UI/Elements/Button.h"

namespace Engine::UI {

Button::Button() : Button(std::string()) {}

Button::Button(std::string text) : TextElement(std::move(text)) {
    _clickable.Clicked.Add([this] { Clicked.Invoke(); });
    AddManipulator(_clickable);
}

} // namespace Engine::UI
