#include "Code/UI/Library/Popups/ClosablePopupBase.h"

#include "Code/UI/UIManager.h"
#include "Engine/Core/Detached.h"
#include "Engine/Core/Error.h"

namespace Code::UI::Library::Popups {

using Engine::UI::Button;
using Engine::UI::EventType;
using Engine::UI::Phase;

void ClosablePopupBase::OnAdded() {
    if (auto* background = Background()) {
        _closeBackground = background->Ref();
        _backgroundToken = background->RegisterCallback(
            EventType::Click, [this](Engine::UI::PointerEvent& e) { OnClose(e); }, Phase::BubbleUp);
    }
    auto* close = Instance()->Q<Button>(CloseButtonId);
    if (!close)
        throw Engine::Error("closable popup template has no button named Close.");
    _closeButton = Elements::ElementRefOf(close);
    _closeClickedToken = close->Clicked.Add([this] { OnCloseClicked(); });
    if (auto* document = GetUIManager() ? GetUIManager()->Document() : nullptr)
        _escape.PressOnEscape(*document, *close);
}

void ClosablePopupBase::OnRemoved() {
    if (auto* close = _closeButton.Get())
        close->Clicked.Remove(_closeClickedToken);
    if (auto* background = _closeBackground.Get())
        background->UnregisterCallback(_backgroundToken);
    _closeButton.Reset();
    _closeBackground.Reset();
    _escape.Stop();
}

void ClosablePopupBase::OnClose(Engine::UI::PointerEvent&) {
    Engine::RunDetached(*this, Destroy());
}

void ClosablePopupBase::OnCloseClicked() {
    Engine::RunDetached(*this, Destroy());
}

} // namespace Code::UI::Library::Popups
