#include "Code/UI/Error.h"

#include "Code/Services/ServiceBase.h"
#include "Code/UI/ErrorAdvice.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Error.h"
#include "Engine/UI/Elements/Label.h"

namespace Code::UI {

void Error::Draw(Library::ScreenHost& uiManager, Engine::UI::VisualElement& parent) {
    FullscreenElement::Draw(uiManager, parent);
    _adviceWeight = -1;
    // From the first frame of its fade-in on: a tap meant for the screen beneath must not land there.
    if (auto* instance = Instance())
        instance->SetPickingMode(Engine::UI::PickingMode::Position);
    ShowAdvice();
}

void Error::ShowAdvice() {
    auto* instance = Instance();
    if (!instance)
        return;
    if (!_text.empty()) {
        if (auto* text = instance->Q<Engine::UI::Label>(ErrorText))
            text->SetText(_text);
        return;
    }
    const auto advice = ErrorAdvice::For(Services::ServiceBase::LastError());
    // A later failure that follows from an earlier one (no consent service, so no sign-in) must not
    // hide what helps with the first.
    if (advice.Weight < _adviceWeight)
        return;
    _adviceWeight = advice.Weight;
    if (auto* title = instance->Q<Engine::UI::Label>(ErrorTitle))
        title->SetText(advice.Title);
    if (auto* text = instance->Q<Engine::UI::Label>(ErrorText))
        text->SetText(advice.Text);
}

void Error::OnAdded() {
    auto* button = Instance()->Q<Engine::UI::Button>(ReloadButton);
    if (!button)
        throw Engine::Error("error screen template has no button named ReloadButton.");
    _reloadButton = Library::Elements::ElementRefOf(button);
    _clickToken = button->Clicked.Add([this] { OnClicked(); });
}

void Error::OnRemoved() {
    if (auto* button = _reloadButton.Get())
        button->Clicked.Remove(_clickToken);
    _reloadButton.Reset();
}

void Error::OnClicked() {
    Engine::Application::Quit(ExitCode);
}

} // namespace Code::UI
