/*
 * Puts a full-size copy of the root template into the document on Awake. Root() dereferences a
 * pointer that is null until then, so it must not be called earlier.
 */
#include "Engine/Runtime/UIHost.h"

namespace Engine {

UIHost::UIHost(UI::UIDocument& document, UI::UIAssets& assets, std::filesystem::path rootTemplate)
    : _document(document), _assets(assets), _rootTemplate(std::move(rootTemplate)) {}

void UIHost::Awake() {
    auto asset = _assets.LoadTemplate(_rootTemplate);
    auto& copy = _document.Root().Add(asset->CloneTree());
    copy.Style().SetFromCss("position: absolute; left: 0; top: 0; width: 100%; height: 100%;");
    auto* root = copy.Q("Root");
    _root = root ? root : &copy;
}

} // namespace Engine
