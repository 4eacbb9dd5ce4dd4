#pragma once
// Error: the critical error screen. It covers everything and is never removed; its one button ends
// the app with exit code 1 (the player starts it again).
#include "Code/UI/Library/Elements/FullscreenElement.h"
#include "Engine/UI/Elements/Button.h"

namespace Code::UI {

class Error : public Library::Elements::FullscreenElement {
public:
    static constexpr const char* ReloadButton = "ReloadButton";
    static constexpr const char* ErrorText = "ErrorText";
    static constexpr int ExitCode = 1;

    // Replaces the template's general text from the next draw on.
    void SetText(std::string text) { _text = std::move(text); }

protected:
    void OnAdded() override;
    void OnRemoved() override;

private:
    void OnClicked();

    Engine::UI::ElementRef<Engine::UI::Button> _reloadButton;
    Engine::UI::CallbackToken _clickToken = 0;
    std::string _text; // empty: the template's own
};

} // namespace Code::UI
