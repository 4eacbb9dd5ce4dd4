#include "Code/UI/Library/Elements/UIElement.h"

#include "Code/UI/UIManager.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Scheduler.h"

namespace Code::UI::Library::Elements {

using Engine::UI::PickingMode;
using Engine::UI::VisualElement;

std::unique_ptr<VisualElement> UIElement::CloneRoot(const Engine::UI::VisualTreeAsset* asset, const char* what) {
    if (!asset)
        throw Engine::Error(std::string(what) + " has no template.");
    auto copy = asset->CloneTree();
    auto* root = copy->Q(RootName);
    if (!root)
        throw Engine::Error(std::string(what) + " template has no element named Root: " + asset->FileName());
    return root->RemoveFromHierarchy();
}

void UIElement::Draw(UIManager& uiManager, VisualElement& parent) {
    _uiManager = &uiManager;
    _parent = parent.Ref();
    auto root = CloneRoot(_sourceTreeAsset.get(), "screen");
    root->SetPickingMode(PickingMode::Ignore);
    root->Style().SetOpacity(0);
    root->AnimateOpacity(0, 1, FadeMilliseconds);
    _detached.reset();
    _instance = parent.Add(std::move(root)).Ref();
    OnAdded();
}

Engine::Task<void> UIElement::Destroy() {
    if (_destroying.IsValid() && !_destroying.IsCompleted())
        return _destroying;
    _destroying = RunDestroy();
    return _destroying;
}

Engine::Task<void> UIElement::RunDestroy() {
    auto* instance = Instance();
    if (!instance)
        co_return;
    instance->AnimateOpacity(1, 0, FadeMilliseconds);
    co_await Engine::Delay(FadeMilliseconds);
    std::unique_ptr<VisualElement> removed;
    if (auto* parent = Parent(); parent && Instance() && parent->Contains(*Instance()))
        removed = parent->Remove(*Instance());
    OnRemoved();
    _instance.Reset();
    _detached.reset();
}

void UIElement::RequestLoading() { _uiManager->ShowLoading(); }
void UIElement::CompleteLoading() { _uiManager->HideLoading(); }

void UIElement::RequestPopup(const std::string& popupName, std::shared_ptr<Popups::PopupParameters> popupParameters) {
    _uiManager->ShowPopup(popupName, std::move(popupParameters));
}

} // namespace Code::UI::Library::Elements
