#include "Code/UI/Library/Popups/PopupBase.h"

#include "Engine/Core/Detached.h"
#include "Engine/Core/Scheduler.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/WhenAll.h"

#include <cmath>

namespace Code::UI::Library::Popups {

void PopupBase::Draw(ScreenHost& uiManager, Engine::UI::VisualElement& parent,
                     std::shared_ptr<PopupParameters> popupParameters) {
    if (IsClosing()) {
        // A close still fading ends now, in its own order: the content, then the background.
        FinishDestroy();
        RemoveBackground();
    }
    _closing = {};
    if (popupParameters)
        _popupParameters = std::move(popupParameters);
    auto background = CloneRoot(_popupBackgroundAsset.get(), "popup background");
    if (auto* spinner = background->Q(Spinner)) {
        _spinner = spinner->Ref();
        _hasSpinner = true;
    } else {
        _spinner.Reset();
    }
    background->Style().SetOpacity(0);
    auto& added = parent.Add(std::move(background));
    _background = added.Ref();
    _backgroundParent = parent.Ref();
    added.AnimateOpacity(0, OpacityTarget, FadeMilliseconds);
    UIElement::Draw(uiManager, parent);
}

void PopupBase::Update() {
    if (!_hasSpinner)
        return;
    _rotation = std::fmod(_rotation + Engine::Time::DeltaTime() * SpinnerDegreesPerSecond, 360.0f);
    if (auto* spinner = _spinner.Get())
        spinner->Style().SetRotate(_rotation);
}

Engine::Task<void> PopupBase::Destroy() {
    // A second close while the first is still fading (a double tap) shares the first: one PopupClosed.
    if (IsClosing())
        return _closing;
    // Nothing drawn: nothing to close and nothing to tell.
    if (!IsDrawn())
        return Engine::Task<void>::CompletedTask();
    _closing = RunPopupDestroy();
    return _closing;
}

void PopupBase::Close() {
    Engine::RunDetached(*this, Destroy());
}

void PopupBase::RemoveBackground() {
    if (auto* parent = _backgroundParent.Get(); parent && Background() && parent->Contains(*Background()))
        parent->Remove(*Background());
    _background.Reset();
}

Engine::Task<void> PopupBase::RunPopupDestroy() {
    _hasSpinner = false;
    const auto copy = DrawnCopy();
    if (auto* background = Background())
        background->AnimateOpacity(OpacityTarget, 0, FadeMilliseconds);
    std::vector<Engine::Task<void>> both;
    both.push_back(UIElement::Destroy());
    both.push_back(Engine::Delay(FadeMilliseconds));
    co_await Engine::WhenAll(std::move(both));
    if (copy != DrawnCopy())
        co_return; // drawn again meanwhile: that draw ended this close
    RemoveBackground();
    PopupClosed.Invoke();
}

} // namespace Code::UI::Library::Popups
