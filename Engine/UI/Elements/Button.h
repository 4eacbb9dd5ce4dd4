#pragma once

#include "Engine/UI/Elements/Manipulator.h"
#include "Engine/UI/Elements/TextElement.h"

namespace Engine::UI {

// A text element that raises Clicked when it is clicked (a click on any of its children counts too).
class Button : public TextElement {
public:
    Button();
    explicit Button(std::string text);

    std::string_view TypeName() const override { return "Button"; }

    Event<> Clicked;

    // The manipulator that raises Clicked.
    Clickable& GetClickable() { return _clickable; }

private:
    Clickable _clickable;
};

} // namespace Engine::UI
