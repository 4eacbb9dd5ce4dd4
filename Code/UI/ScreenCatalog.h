#pragma once
// The screen classes that scene wiring may name, by class name. Adding a screen to the game means
// adding it here and naming it in Assets/Scenes.
#include "Code/UI/Library/Elements/UIElement.h"
#include "Engine/Core/GameObject.h"

#include <string>
#include <vector>

namespace Code::UI {

class ScreenCatalog {
public:
    // Adds the named screen component to object; throws Engine::Error for an unknown name.
    static Library::Elements::UIElement& AddScreen(Engine::GameObject& object, const std::string& className);
    static std::vector<std::string> Names();
};

} // namespace Code::UI
