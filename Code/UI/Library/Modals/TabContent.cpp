/*
 * Draws the page as any screen is drawn, then adds the wrapper class to its root.
 */
#include "Code/UI/Library/Modals/TabContent.h"

namespace Code::UI::Library::Modals {

void TabContent::Draw(ScreenHost& uiManager, Engine::UI::VisualElement& parent) {
    UIElement::Draw(uiManager, parent);
    if (auto* instance = Instance())
        instance->AddClass(ContentWrapperClass);
}

} // namespace Code::UI::Library::Modals
