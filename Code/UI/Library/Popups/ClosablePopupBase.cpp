/*
 * Gives a popup three ways to close, all ending in Close: a click that reaches the background, the
 * close button, and Escape, which presses that same button. OnAdded attaches them to the current
 * copy and OnRemoved releases them, so the next draw can attach anew.
 */
#include "Code/UI/Library/Popups/ClosablePopupBase.h"

#include "Engine/Core/Error.h"

namespace Code::UI::Library::Popups {

using Engine::UI::Button;
using Engine::UI::EventType;
using Engine::UI::Phase;

void ClosablePopupBase::OnAdded() {
    if (auto* background = Background()) {
        _closeBackground = background->Ref();
        _backgroundToken = background->RegisterCallback(
            EventType::Click, [this](Engine::UI::PointerEvent&) { Close(); }, Phase::BubbleUp);
    }
    auto* close = Instance()->Q<Button>(CloseButtonId);
    if (!close)
        throw Engine::Error("closable popup template has no button named Close.");
    _bindings.Bind(*close, [this] { Close(); });
    // Without a document there is no Escape binding; the other two ways still work.
    if (auto* document = GetUIManager() ? GetUIManager()->Document() : nullptr)
        _escape.PressOnEscape(*document, *close);
}

void ClosablePopupBase::OnRemoved() {
    _bindings.UnbindAll();
    if (auto* background = _closeBackground.Get())
        background->UnregisterCallback(_backgroundToken);
    _closeBackground.Reset();
    _escape.Stop();
}

} // namespace Code::UI::Library::Popups
