#include "Code/UI/Error.h"

#include "Engine/Core/Application.h"
#include "Engine/Core/Error.h"
#include "Engine/UI/Elements/Label.h"

namespace Code::UI {

void Error::OnAdded() {
    auto* button = Instance()->Q<Engine::UI::Button>(ReloadButton);
    if (!button)
        throw Engine::Error("error screen template has no button named ReloadButton.");
    _reloadButton = Library::Elements::ElementRefOf(button);
    if (!_text.empty())
        if (auto* label = Instance()->Q<Engine::UI::Label>(ErrorText))
            label->SetText(_text);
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
