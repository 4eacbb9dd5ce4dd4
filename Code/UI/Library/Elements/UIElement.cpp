/*
 * Runs a screen's life from cloning its template to detaching the copy. Draw and Destroy may
 * overlap, so they share the pending task and a draw counter: Draw first finishes a fade still
 * under way, and that fade, waking later, sees the changed counter and leaves the new copy alone.
 * The loading and popup requests need an earlier Draw, since it sets the UI manager they use.
 */
#include "Code/UI/Library/Elements/UIElement.h"

#include "Code/UI/Library/ScreenPresence.h"
#include "Engine/Core/Detached.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Scheduler.h"

namespace Code::UI::Library::Elements {

using Engine::UI::PickingMode;
using Engine::UI::VisualElement;

std::unique_ptr<VisualElement> UIElement::CloneRoot(const Engine::UI::VisualTreeAsset* asset,
                                                    const char* what) {
    if (!asset)
        throw Engine::Error(std::string(what) + " has no template.");
    auto copy = asset->CloneTree();
    auto* root = copy->Q(RootName);
    if (!root)
        throw Engine::Error(std::string(what) + " template has no element named Root: " + asset->FileName());
    // Ownership of Root passes to the caller; the outer container dies with copy on return.
    return root->RemoveFromHierarchy();
}

void UIElement::Draw(ScreenHost& uiManager, VisualElement& parent) {
    // Must come before _instance and _parent are overwritten: Remove still needs them to take out
    // the old copy.
    FinishDestroy();
    ++_copy;
    _uiManager = &uiManager;
    _parent = parent.Ref();
    auto root = CloneRoot(_sourceTreeAsset.get(), "screen");
    root->SetPickingMode(PickingMode::Ignore);
    root->Style().SetOpacity(0);
    root->AnimateOpacity(0, 1, FadeMilliseconds);
    _detached.reset();
    _instance = parent.Add(std::move(root)).Ref();
    MarkPresence(true);
    OnAdded();
}

Engine::Task<void> UIElement::Destroy() {
    if (IsDestroying())
        return _destroying;
    _destroying = RunDestroy();
    return _destroying;
}

void UIElement::FinishDestroy() {
    if (IsDestroying())
        Remove();
    _destroying = {};
}

Engine::Task<void> UIElement::RunDestroy() {
    auto* instance = Instance();
    if (!instance)
        co_return;
    // If the fade starts at copy 3 and a Draw during the 150 ms makes it 4, the numbers differ and
    // Remove is skipped.
    const auto copy = _copy;
    instance->AnimateOpacity(1, 0, FadeMilliseconds);
    co_await Engine::Delay(FadeMilliseconds);
    // A draw meanwhile has taken this copy out already; the current one is not this destroy's.
    if (copy == _copy)
        Remove();
}

void UIElement::Remove() {
    std::unique_ptr<VisualElement> removed; // lives until OnRemoved has run
    // A tab page may already have left its parent. Nothing is taken out here then, and _detached
    // keeps the page alive until OnRemoved has run.
    if (auto* parent = Parent(); parent && Instance() && parent->Contains(*Instance()))
        removed = parent->Remove(*Instance());
    MarkPresence(false);
    OnRemoved();
    _instance.Reset();
    _detached.reset();
}

void UIElement::OnDestroy() {
    MarkPresence(false);
}

void UIElement::MarkPresence(bool onScreen) const {
    if (const char* name = PresenceName())
        ScreenPresence::Set(name, onScreen);
}

void UIElement::RequestLoading() {
    Engine::RunDetached(*_uiManager, _uiManager->ShowLoading());
}
void UIElement::CompleteLoading() {
    Engine::RunDetached(*_uiManager, _uiManager->HideLoading());
}

void UIElement::RequestPopup(const std::string& popupName,
                             std::shared_ptr<Popups::PopupParameters> popupParameters) {
    Engine::RunDetached(*_uiManager, _uiManager->ShowPopup(popupName, std::move(popupParameters)));
}

} // namespace Code::UI::Library::Elements
