#pragma once
// PopupBase: a screen drawn over a dimmed background of its own (a sibling beneath it, faded to 0.85),
// with an optional spinner on that background turning at 4 degrees per second. A finished close raises
// PopupClosed; the parameters of the latest show that passed any are kept across closes.
#include "Code/UI/Library/Elements/UIElement.h"
#include "Code/UI/Library/Popups/PopupParameters.h"
#include "Engine/Core/Event.h"

namespace Code::UI::Library::Popups {

class PopupBase : public Elements::UIElement {
public:
    static constexpr float OpacityTarget = 0.85f;
    static constexpr const char* Spinner = "Spinner";
    static constexpr float SpinnerDegreesPerSecond = 4.0f;

    void SetPopupBackgroundAsset(std::shared_ptr<const Engine::UI::VisualTreeAsset> asset) {
        _popupBackgroundAsset = std::move(asset);
    }

    using UIElement::Draw;
    // The manager draws popups through this one; null parameters keep those of an earlier show.
    void Draw(ScreenHost& uiManager, Engine::UI::VisualElement& parent,
              std::shared_ptr<PopupParameters> popupParameters);
    // Completes at once, raising nothing, when the popup is not drawn.
    Engine::Task<void> Destroy() override;
    // A close has begun and not yet ended.
    bool IsClosing() const { return _closing.IsValid() && !_closing.IsCompleted(); }
    // Whether what the popup shows belongs to the day's puzzle: the manager drops such a popup when the
    // puzzle changes rather than uncover it with figures of the day before.
    virtual bool DescribesTheDay() const { return false; }

    Engine::Event<> PopupClosed;

    Engine::UI::VisualElement* Background() const { return _background.Get(); }
    const std::shared_ptr<PopupParameters>& GetPopupParameters() const { return _popupParameters; }
    float Rotation() const { return _rotation; }

protected:
    void Update() override;
    // Starts Destroy and lets it run on: the popup closes itself.
    void Close();

private:
    Engine::Task<void> RunPopupDestroy();
    void RemoveBackground();

    std::shared_ptr<const Engine::UI::VisualTreeAsset> _popupBackgroundAsset;
    Engine::UI::ElementRef<> _background;
    Engine::UI::ElementRef<> _spinner;
    Engine::UI::ElementRef<> _backgroundParent;
    float _rotation = 0;
    std::shared_ptr<PopupParameters> _popupParameters;
    bool _hasSpinner = false;
    Engine::Task<void> _closing;
};

} // namespace Code::UI::Library::Popups
