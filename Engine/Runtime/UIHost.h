#pragma once
// UIHost: the scene component that holds the game's UI tree. It copies the root template (the layer
// containers and the stylesheets) into the document when it is created; the runtime steps and paints
// the document every frame and feeds it pointer input.
#include "Engine/Core/Component.h"
#include "Engine/UI/Templates/VisualTreeAsset.h"
#include "Engine/UI/UIDocument.h"

#include <filesystem>
#include <memory>
#include <string>

namespace Engine {

class UIHost : public Component {
public:
    UIHost(UI::UIDocument& document, UI::UIAssets& assets, std::filesystem::path rootTemplate);

    // The root of the game's UI: the "Root" element of the root template (the copy itself without one).
    UI::VisualElement& Root() const { return *_root; }
    UI::UIDocument& Document() const { return _document; }
    UI::UIAssets& Assets() const { return _assets; }

protected:
    void Awake() override;

private:
    UI::UIDocument& _document;
    UI::UIAssets& _assets;
    std::filesystem::path _rootTemplate;
    UI::VisualElement* _root = nullptr;
};

} // namespace Engine
