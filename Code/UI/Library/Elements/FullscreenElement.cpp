/*
 * Draws the screen as its base does, then tags the new root, after OnAdded has already run.
 */
#include "Code/UI/Library/Elements/FullscreenElement.h"

namespace Code::UI::Library::Elements {

void FullscreenElement::Draw(ScreenHost& uiManager, Engine::UI::VisualElement& parent) {
    UIElement::Draw(uiManager, parent);
    if (auto* instance = Instance())
        instance->AddClass(FullscreenClass);
}

} // namespace Code::UI::Library::Elements
