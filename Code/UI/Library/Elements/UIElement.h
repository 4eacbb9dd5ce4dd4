#pragma once
// UIElement: a screen of the game. The UI manager draws it into a layer container and later destroys
// it; every draw makes a fresh copy of the screen's template. Drawing fades the copy's "Root" in over
// 150 ms and then calls OnAdded (find controls, attach handlers); Destroy fades it out over 150 ms,
// takes it out of the tree and then calls OnRemoved (detach handlers). The root itself never catches
// pointer input: its children do.
#include "Code/UI/Library/ScreenHost.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Task.h"
#include "Engine/UI/Elements/ElementRef.h"
#include "Engine/UI/Elements/VisualElement.h"
#include "Engine/UI/Templates/VisualTreeAsset.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Code::UI::Library::Popups {
class PopupParameters;
}

namespace Code::UI::Library::Elements {

// A reference of the element's own type that turns null when the element is destroyed.
template <class T> Engine::UI::ElementRef<T> ElementRefOf(T* element) {
    return element ? Engine::UI::ElementRef<T>(element->Ref().Anchor()) : Engine::UI::ElementRef<T>();
}

class UIElement : public Engine::Component {
public:
    static constexpr int FadeMilliseconds = 150;
    static constexpr const char* RootName = "Root";

    void SetSourceTreeAsset(std::shared_ptr<const Engine::UI::VisualTreeAsset> asset) {
        _sourceTreeAsset = std::move(asset);
    }

    virtual void Draw(ScreenHost& uiManager, Engine::UI::VisualElement& parent);
    // Completes when the element has left the tree. A second call while one is under way shares it;
    // a Draw while it fades ends it at once (the old copy leaves, OnRemoved runs) and draws anew.
    virtual Engine::Task<void> Destroy();

    // The "Root" of the current copy; null while not drawn.
    Engine::UI::VisualElement* Instance() const { return _instance.Get(); }
    bool IsDrawn() const { return Instance() != nullptr; }

    // Keeps an element its container gave up (a tab page cleared away) until Destroy has finished.
    void AdoptDetached(std::unique_ptr<Engine::UI::VisualElement> element) { _detached = std::move(element); }

protected:
    virtual void OnAdded() {}
    virtual void OnRemoved() {}
    // The name the screen is marked under in ScreenPresence from right before OnAdded to right before
    // OnRemoved, and unmarked when destroyed; null (the default) marks nothing.
    virtual const char* PresenceName() const { return nullptr; }
    void OnDestroy() override;

    void RequestLoading();
    void CompleteLoading();
    void RequestPopup(const std::string& popupName, std::shared_ptr<Popups::PopupParameters> popupParameters);

    // Ends a destroy that is still fading at once: its copy leaves the tree and OnRemoved runs.
    void FinishDestroy();
    bool IsDestroying() const { return _destroying.IsValid() && !_destroying.IsCompleted(); }
    // Counts the draws: tells a fade that ends whether its copy is still the one drawn.
    std::uint64_t DrawnCopy() const { return _copy; }

    Engine::UI::VisualElement* Parent() const { return _parent.Get(); }
    ScreenHost* GetUIManager() const { return _uiManager; }

    // A fresh copy of a template, detached from its outer container: the element named "Root".
    static std::unique_ptr<Engine::UI::VisualElement> CloneRoot(const Engine::UI::VisualTreeAsset* asset,
                                                                const char* what);

private:
    Engine::Task<void> RunDestroy();
    void Remove();
    void MarkPresence(bool onScreen) const;

    std::shared_ptr<const Engine::UI::VisualTreeAsset> _sourceTreeAsset;
    Engine::UI::ElementRef<> _instance;
    Engine::UI::ElementRef<> _parent;
    ScreenHost* _uiManager = nullptr;
    std::unique_ptr<Engine::UI::VisualElement> _detached;
    Engine::Task<void> _destroying;
    std::uint64_t _copy = 0;
};

} // namespace Code::UI::Library::Elements
